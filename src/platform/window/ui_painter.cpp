/*
 * Draws one frame of Dear ImGui's output with two shader programs that share a vertex array and
 * differ in whether they sample a texture. The constructor builds the programs and the buffers,
 * and draw() uploads each list in turn and splits its commands into runs of textured and plain
 * triangles. Splitting keeps the triangles in their given order, which blending depends on. When
 * either program fails to build, ready() is false and draw() does nothing.
 */
#include "platform/window/ui_painter.h"

#include <cstddef>
#include <cstdint>

// Has to come before the GL headers: glext.h declares the function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>

#include "platform/window/gl_program.h"

namespace convoy {

namespace {

// Used by both programs, so the attribute locations 0 to 2 fit the single vertex array.
constexpr const char* kVertex = R"(#version 330 core
uniform mat4 u_projection;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

constexpr const char* kTextured = R"(#version 330 core
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour * texture(u_atlas, v_uv); }
)";

// Gives what kTextured gives where the texture is white, since the colour is then multiplied by 1.
// v_uv is accepted but not used.
constexpr const char* kPlain = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";

// Shorter runs of untextured triangles are drawn with the textured ones around them: a draw
// of its own would cost more than the filtering it saves.
constexpr unsigned kShortestPlainRun = 24;

}  // namespace

UiPainter::UiPainter() {
    textured_ = gl::build_program({kVertex}, {kTextured}, error_);
    plain_ = gl::build_program({kVertex}, {kPlain}, error_);
    if (textured_ != 0) {
        textured_projection_ = glGetUniformLocation(textured_, "u_projection");
        glUseProgram(textured_);
        // A sampler uniform is kept by its program, so setting it once is enough; draw() binds its
        // textures on unit 0 to match. The program must be in use while it is set.
        glUniform1i(glGetUniformLocation(textured_, "u_atlas"), 0);
        glUseProgram(0);
    }
    if (plain_ != 0) {
        plain_projection_ = glGetUniformLocation(plain_, "u_projection");
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // The vertex array records this binding, so it must be made while vao_ is bound. The vertex
    // buffer is recorded by the glVertexAttribPointer calls instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // NOLINTBEGIN(performance-no-int-to-ptr)
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    // The colour is four packed bytes; GL_TRUE scales them, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    // NOLINTEND(performance-no-int-to-ptr)
    glBindVertexArray(0);
}

// OpenGL ignores the name 0 in these calls, so a program that did not build needs no test here.
UiPainter::~UiPainter() {
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(textured_);
    glDeleteProgram(plain_);
}

bool UiPainter::ready() const {
    return textured_ != 0 && plain_ != 0;
}

void UiPainter::draw(const ImDrawData& data, int width, int height) {
    if (!ready() || width <= 0 || height <= 0 || data.CmdListsCount == 0) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors, so coverage adds up in the frame buffer: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);

    // Dear ImGui's display rectangle, y down.
    const glm::mat4 projection = glm::ortho(data.DisplayPos.x, data.DisplayPos.x + data.DisplaySize.x,
                                            data.DisplayPos.y + data.DisplaySize.y, data.DisplayPos.y);
    // Uniforms belong to a program, so each of the two needs its own copy of the projection.
    glUseProgram(plain_);
    glUniformMatrix4fv(plain_projection_, 1, GL_FALSE, glm::value_ptr(projection));
    glUseProgram(textured_);
    glUniformMatrix4fv(textured_projection_, 1, GL_FALSE, glm::value_ptr(projection));
    // Tracks the program in use, to skip needless switches; it must agree with the last
    // glUseProgram above.
    unsigned current = textured_;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);  // with its index buffer; the vertex buffer binding is not the array's
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);

    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImTextureID atlas_texture = atlas != nullptr ? atlas->TexID : ImTextureID{};
    // Without an atlas the coordinates fall outside the usual 0 to 1, so that no triangle is taken
    // for plain.
    const ImVec2 white = atlas != nullptr ? atlas->TexUvWhitePixel : ImVec2{-1.0F, -1.0F};
    const ImVec2 clip_offset = data.DisplayPos;
    const ImVec2 clip_scale = data.FramebufferScale;
    // Dear ImGui can be configured for 16-bit or 32-bit indices; the type follows its setting.
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        const ImDrawVert* vertices = list.VtxBuffer.Data;
        const ImDrawIdx* indices = list.IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                // ImDrawCallback_ResetRenderState is a marker value and not a function, so calling
                // it would crash.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) {
                    cmd.UserCallback(&list, &cmd);
                }
                continue;
            }
            // Clip rectangles come in display units and become frame buffer pixels. With no offset
            // and a scale of 2, (10, 20)-(110, 70) becomes (20, 40)-(220, 140).
            const ImVec2 lo{(cmd.ClipRect.x - clip_offset.x) * clip_scale.x,
                            (cmd.ClipRect.y - clip_offset.y) * clip_scale.y};
            const ImVec2 hi{(cmd.ClipRect.z - clip_offset.x) * clip_scale.x,
                            (cmd.ClipRect.w - clip_offset.y) * clip_scale.y};
            // Also keeps negative sizes away from glScissor, which rejects them.
            if (hi.x <= lo.x || hi.y <= lo.y || cmd.ElemCount == 0) {
                continue;
            }
            // OpenGL counts y from the bottom, so the box starts at its lower edge: in a buffer
            // 600 high, the example above starts at 600 - 140 = 460 and is 200 x 100.
            glScissor(static_cast<int>(lo.x), static_cast<int>(static_cast<float>(height) - hi.y),
                      static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
            // The white pixel's coordinates mean white in the atlas alone; in another texture the
            // same spot is picture content.
            const bool on_atlas = cmd.GetTexID() == atlas_texture;
            // `i` is the offset of a triangle's first index within the command. All three corners
            // must sit on the white pixel, or the coordinates between them would cross other
            // texels.
            auto plain_at = [&](unsigned i) {
                const ImDrawIdx* tri = indices + cmd.IdxOffset + i;
                for (int k = 0; k < 3; ++k) {
                    const ImVec2 uv = vertices[cmd.VtxOffset + tri[k]].uv;
                    if (uv.x != white.x || uv.y != white.y) {
                        return false;
                    }
                }
                return true;
            };
            // Draws the indices from `first` up to, not including, `end`. The range is empty when,
            // for instance, a command opens with a plain run and nothing textured precedes it.
            auto draw_run = [&](unsigned first, unsigned end, unsigned program) {
                if (end <= first) {
                    return;
                }
                if (program != current) {
                    current = program;
                    glUseProgram(program);
                }
                // The base vertex is added to each index, which lets 16-bit indices reach past
                // 65,536 vertices. The pointer argument is a byte offset into the bound index
                // buffer.
                glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(end - first), kIndexType,
                                         reinterpret_cast<const void*>(
                                             static_cast<std::uintptr_t>(cmd.IdxOffset + first) *  // NOLINT
                                             sizeof(ImDrawIdx)),
                                         static_cast<GLint>(cmd.VtxOffset));
            };
            // Walks the command's triangles, drawing each long untextured run with the plain
            // program and everything between with the textured one.
            unsigned textured_from = 0;
            unsigned i = 0;
            // Say 10 triangles of text, 30 of fill, 5 of text, 10 of fill and 45 of text. The
            // draws are textured 0 to 30, plain 30 to 120 and textured 120 to 300, counted in
            // indices; the run of 10 is too short to split off.
            while (i < cmd.ElemCount) {
                if (!on_atlas || !plain_at(i)) {
                    i += 3;
                    continue;
                }
                unsigned end = i + 3;
                while (end < cmd.ElemCount && plain_at(end)) {
                    end += 3;
                }
                if ((end - i) / 3 >= kShortestPlainRun) {
                    draw_run(textured_from, i, textured_);
                    draw_run(i, end, plain_);
                    textured_from = end;
                }
                // A short run is stepped over without moving textured_from, so it stays in the
                // pending textured range.
                i = end;
            }
            // Draws what is still pending, which is the whole command when no plain run was split
            // off.
            draw_run(textured_from, cmd.ElemCount, textured_);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace convoy
