#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

// An 8-bit RGB picture, rows from the top, 3 bytes per pixel without padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Writes `image` as a PNG file; false when the image is empty or the file cannot be written.
[[nodiscard]] bool write_png(const std::string& path, const RgbImage& image);

// Reads a PNG (or another format stb_image knows) as RGB; nullopt when it cannot be read.
[[nodiscard]] std::optional<RgbImage> read_png(const std::string& path);

}  // namespace convoy
