#pragma once

#include <initializer_list>
#include <string>

namespace convoy::gl {

// Builds an OpenGL program from a vertex and a fragment shader, each given as pieces that
// are joined in order (glsl::kVersion first, then shared code, then the shader's own).
// Returns 0 and appends the compiler's or linker's log to `error` when it fails. Needs a
// current OpenGL 3.3 (or ES 3.0) context.
[[nodiscard]] unsigned build_program(std::initializer_list<const char*> vertex,
                                     std::initializer_list<const char*> fragment, std::string& error);

}  // namespace convoy::gl
