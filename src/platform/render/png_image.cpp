#include "platform/render/png_image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace convoy {

bool write_png(const std::string& path, const RgbImage& image) {
    const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3U;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        return false;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(), image.width * 3) !=
           0;
}

std::optional<RgbImage> read_png(const std::string& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (data == nullptr) {
        return std::nullopt;
    }
    RgbImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3U);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

}  // namespace convoy
