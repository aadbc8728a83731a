/*
 * Moves pictures between memory and files through stb_image and stb_image_write. Both write_png()
 * overloads share one template, which takes the bytes per pixel from the image's type.
 */
#include "platform/render/png_image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace convoy {

namespace {

template <int Channels>
bool write_pixels(const std::string& path, const PixelImage<Channels>& image) {
    // Multiplied as size_t, since the product of two large int sizes could overflow. A buffer of
    // another length is refused, because the encoder reads by the sizes alone.
    const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                          static_cast<std::size_t>(Channels);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        return false;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, Channels, image.pixels.data(),
                          image.width * Channels) != 0;
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image) {
    return write_pixels(path, image);
}

bool write_png(const std::string& path, const RgbaImage& image) {
    return write_pixels(path, image);
}

std::optional<RgbImage> read_png(const std::string& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument asks for three bytes a pixel whatever the file holds; `channels` receives
    // the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (data == nullptr) {
        return std::nullopt;
    }
    RgbImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3U);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    // The pixels are copied out first, as stb_image's buffer must go back through its own free
    // function.
    stbi_image_free(data);
    return image;
}

}  // namespace convoy
