#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace convoy {

// An 8-bit RGBA picture, rows from the top, 4 bytes per pixel without padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The game's icon (a convoy truck on a road, on an olive badge), drawn from one list of
// shapes: as SVG text for the desktop's scalable icon, and as a square picture of `size`
// pixels (16 to 1024, smoothed by 4x4 samples per pixel) for the fixed icon sizes and the
// window's own icon. Both come from the same shapes, so they always agree.
[[nodiscard]] std::string app_icon_svg();
[[nodiscard]] RgbaImage draw_app_icon(int size);

// Writes `image` as a PNG file with its alpha; false when it is empty or cannot be written.
[[nodiscard]] bool write_png_rgba(const std::string& path, const RgbaImage& image);

}  // namespace convoy
