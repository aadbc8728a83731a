#pragma once

#include <initializer_list>
#include <string>

namespace convoy::gl {

// The first line of every shader of the 3D scene.
inline constexpr const char* kGlslVersion = "#version 330 core\n";

// Builds an OpenGL program from a vertex and a fragment shader, each given as pieces that
// are joined in order (a "#version" line first, then shared code, then the shader's own).
// Returns 0 and appends the compiler's or linker's log to `error` when it fails. Needs a
// current OpenGL 3.3 context.
[[nodiscard]] unsigned build_program(std::initializer_list<const char*> vertex,
                                     std::initializer_list<const char*> fragment, std::string& error);

}  // namespace convoy::gl
