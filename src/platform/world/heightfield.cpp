/*
 * Answers height, extent and extreme queries on a sampled ground grid by reading its fields afresh
 * on each call.
 */
#include "platform/world/heightfield.h"

#include <algorithm>
#include <cmath>

namespace convoy {

float Heightfield::height_at(float x, float z) const {
    if (columns < 2 || rows < 2 || heights.size() < static_cast<std::size_t>(columns) * rows) {
        return 0.0F;
    }
    const float gx = std::clamp((x - origin.x) / cell, 0.0F, static_cast<float>(columns - 1));
    const float gz = std::clamp((z - origin.y) / cell, 0.0F, static_cast<float>(rows - 1));
    // Capping at columns - 2 keeps i + 1 inside the grid on the far edge: with 5 columns and gx =
    // 4, i is 3 and fx is 1.
    const int i = std::min(static_cast<int>(gx), columns - 2);
    const int j = std::min(static_cast<int>(gz), rows - 2);
    const float fx = gx - static_cast<float>(i);
    const float fz = gz - static_cast<float>(j);
    const float h00 = at(i, j);
    const float h10 = at(i + 1, j);
    const float h01 = at(i, j + 1);
    const float h11 = at(i + 1, j + 1);
    // The diagonal runs from (i, j) to (i + 1, j + 1).
    if (fx >= fz) {
        // With h00 = 0, h10 = 2, h11 = 3, fx = 0.5 and fz = 0.25 this gives 1.25. Both formulas
        // agree on the diagonal.
        return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    }
    return h00 + (h01 - h00) * fz + (h11 - h01) * fx;
}

glm::vec2 Heightfield::range() const {
    if (heights.empty()) {
        return glm::vec2{0.0F};
    }
    const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    return {*lo, *hi};
}

glm::vec2 Heightfield::far_corner() const {
    return origin + glm::vec2{static_cast<float>(std::max(columns - 1, 0)) * cell,
                              static_cast<float>(std::max(rows - 1, 0)) * cell};
}

}  // namespace convoy
