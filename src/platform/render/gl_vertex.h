#pragma once

#include <cstddef>

namespace convoy::gl {

// Points float attribute `index` of the bound vertex array at `components` floats, `offset`
// bytes into each `stride`-byte record of the bound array buffer, and enables it;
// `per_instance` steps it once an instance instead of once a vertex. Needs a current OpenGL
// 3.3 context.
void float_attribute(unsigned index, int components, std::size_t stride, std::size_t offset,
                     bool per_instance = false);

}  // namespace convoy::gl
