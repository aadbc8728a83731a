#pragma once

#include "platform/render/png_image.h"

struct SDL_Window;

namespace convoy {

// The frame just drawn in `window`'s back buffer (call before SDL_GL_SwapWindow), rows
// from the top; its OpenGL context must be current.
[[nodiscard]] RgbImage capture_back_buffer(SDL_Window* window);

}  // namespace convoy
