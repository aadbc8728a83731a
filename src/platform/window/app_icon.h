#pragma once

#include <string>

#include "platform/render/png_image.h"

namespace convoy {

// The game's icon (a convoy truck on a road, on an olive badge), drawn from one list of
// shapes: as SVG text for the desktop's scalable icon, and as a square picture of `size`
// pixels (16 to 1024, smoothed by 4x4 samples per pixel) for the fixed icon sizes and the
// window's own icon. Both come from the same shapes, so they always agree.
[[nodiscard]] std::string app_icon_svg();
[[nodiscard]] RgbaImage draw_app_icon(int size);

// write_png (png_image.h) saves such a picture as a PNG file with its alpha.

}  // namespace convoy
