#include "platform/render/frame_capture.h"

#include <cstring>
#include <vector>

#include <SDL.h>

#include "platform/render/gl_api.h"

namespace convoy {

RgbImage capture_back_buffer(SDL_Window* window) {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    RgbImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3U);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef CONVOY_GLES
    // ES reads RGBA (RGB only where the driver offers it): the alpha is dropped here.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4U);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (std::size_t p = 0; p * 4U < rgba.size(); ++p) {
        std::memcpy(image.pixels.data() + p * 3U, rgba.data() + p * 4U, 3U);
    }
#else
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
#endif
    // OpenGL's rows run from the bottom; PNG rows from the top.
    const std::size_t row = static_cast<std::size_t>(w) * 3U;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return image;
}

}  // namespace convoy
