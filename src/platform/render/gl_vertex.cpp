/*
 * Describes one float vertex attribute to OpenGL, recorded in the bound vertex array.
 */
#include "platform/render/gl_vertex.h"

#include <cstdint>

#include "platform/render/gl_api.h"

namespace convoy::gl {

void float_attribute(unsigned index, int components, std::size_t stride, std::size_t offset,
                     bool per_instance) {
    glEnableVertexAttribArray(index);
    // With an array buffer bound, the pointer argument is read as a byte offset into that buffer.
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));  // NOLINT
    if (per_instance) {
        glVertexAttribDivisor(index, 1);
    }
}

}  // namespace convoy::gl
