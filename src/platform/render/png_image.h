#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

// An 8-bit picture of `Channels` bytes per pixel (3: RGB; 4: RGBA, straight alpha), rows
// from the top, without padding.
template <int Channels>
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
using RgbImage = PixelImage<3>;
using RgbaImage = PixelImage<4>;

// Writes `image` as a PNG file (with its alpha, for RGBA); false when the image is empty or
// the file cannot be written.
[[nodiscard]] bool write_png(const std::string& path, const RgbImage& image);
[[nodiscard]] bool write_png(const std::string& path, const RgbaImage& image);

// Reads a PNG (or another format stb_image knows) as RGB; nullopt when it cannot be read.
[[nodiscard]] std::optional<RgbImage> read_png(const std::string& path);

}  // namespace convoy
