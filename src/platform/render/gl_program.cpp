/*
 * Compiles a vertex and a fragment shader and links them into one program. Both stages go through
 * compile(), which appends a failed stage's log to the caller's `error`; shader objects live only
 * as long as the build.
 */
#include "platform/render/gl_program.h"

#include <array>
#include <vector>

#include "platform/render/gl_api.h"

namespace convoy::gl {
namespace {

GLuint compile(GLenum kind, std::initializer_list<const char*> pieces, std::string& error) {
    const std::vector<const char*> sources(pieces);
    GLuint shader = glCreateShader(kind);
    // The null length array means that each piece ends at its zero byte. OpenGL joins pieces
    // without a separator, so a piece ending in a #version line must bring its own line break.
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error += log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned build_program(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment,
                       std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    // Tested only after both compiles, so one call reports the errors of both stages. glDelete
    // ignores 0, so the stage that did compile is freed.
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here and goes with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error += log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace convoy::gl
