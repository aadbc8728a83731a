#pragma once

#include <glm/vec2.hpp>

namespace convoy {

// A frame buffer of its own with a colour texture (BGRA, to be sampled when it is scaled up)
// and a depth render buffer of one size.
struct FrameTarget {
    unsigned fbo = 0;
    unsigned colour = 0;
    unsigned depth = 0;
    glm::ivec2 size{0};

    // Makes it `wanted` pixels and leaves it bound; false, holding nothing, when the driver
    // cannot make it complete.
    bool make(glm::ivec2 wanted);
    // Deletes what it holds.
    void release();
};

}  // namespace convoy
