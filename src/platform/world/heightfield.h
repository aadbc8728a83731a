#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace convoy {

// Ground heights on a regular grid over the XZ plane (metres, y up). Sample (i, j) stands at
// x = origin.x + i * cell, z = origin.y + j * cell and is heights[j * columns + i]. Shared,
// once built, between the physics world and the renderer, which never change it.
struct Heightfield {
    glm::vec2 origin{0.0F};  // x, z of sample (0, 0)
    float cell = 1.0F;       // metres between neighbouring samples
    int columns = 0;         // samples along x (at least 2 for a usable field)
    int rows = 0;            // samples along z
    std::vector<float> heights;

    [[nodiscard]] float at(int i, int j) const {
        return heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(i)];
    }
    // The ground height under (x, z), interpolated over the cell's two triangles as the
    // physics world splits them; outside the grid, the nearest edge sample's.
    [[nodiscard]] float height_at(float x, float z) const;
    // The lowest and highest sample.
    [[nodiscard]] glm::vec2 range() const;
    // x, z of the far corner, sample (columns - 1, rows - 1).
    [[nodiscard]] glm::vec2 far_corner() const;
};

}  // namespace convoy
