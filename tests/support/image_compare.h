#pragma once

#include <cstddef>
#include <cstdlib>

#include "platform/render/png_image.h"

namespace convoy::testing {

// Share (0..1) of the pixels that differ between two pictures of one size by more than
// `threshold`, summed over the three channels (0..765).
[[nodiscard]] inline double share_different(const RgbImage& a, const RgbImage& b, int threshold) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            d += std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
        }
        differ += d > threshold ? 1U : 0U;
    }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size() / 3U);
}

}  // namespace convoy::testing
