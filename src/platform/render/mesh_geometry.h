#pragma once

#include <array>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace convoy {

// The unit normal of the triangle a, b, c: along cross(b - a, c - a), +Y for a triangle
// without area.
[[nodiscard]] inline glm::vec3 face_normal(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len > 0.0F ? n / len : glm::vec3{0.0F, 1.0F, 0.0F};
}

// The corners of the box from lo to hi: the four at lo.z (lo.x lo.y, hi.x lo.y, hi.x hi.y,
// lo.x hi.y), then the same four at hi.z.
[[nodiscard]] inline std::array<glm::vec3, 8> box_corners(glm::vec3 lo, glm::vec3 hi) {
    return {glm::vec3{lo.x, lo.y, lo.z}, glm::vec3{hi.x, lo.y, lo.z}, glm::vec3{hi.x, hi.y, lo.z},
            glm::vec3{lo.x, hi.y, lo.z}, glm::vec3{lo.x, lo.y, hi.z}, glm::vec3{hi.x, lo.y, hi.z},
            glm::vec3{hi.x, hi.y, hi.z}, glm::vec3{lo.x, hi.y, hi.z}};
}

}  // namespace convoy
