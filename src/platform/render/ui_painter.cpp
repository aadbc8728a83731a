/*
 * Uploads Dear ImGui draw lists and draws their commands as runs of indices with one of three
 * shader programs, into the bound frame buffer or into a texture kept per slot. draw and
 * draw_layer both bracket draw_list with begin and end; begin sets the GL state, the projections
 * and current_, on which draw_list relies. draw_layer goes through one shared scratch frame buffer
 * and copies the result into the slot's texture. layer_textures_ holds the names of the textures
 * in layers_, so that draw_list can recognise a layer among a list's images and change its
 * blending for it.
 */
#include "platform/render/ui_painter.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vector_relational.hpp>
#include <imgui.h>

#include "platform/render/fan_spreader.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/shaders/glsl.h"

namespace convoy {

namespace {

// indices_ and fan_scratch_ are vectors of unsigned short that are used as ImDrawIdx, so a build
// with wider indices has to stop here.
static_assert(std::is_same_v<ImDrawIdx, unsigned short>, "the painter keeps Dear ImGui's 16-bit indices");

// Shorter runs of untextured triangles are drawn with the textured ones around them: a draw
// of its own would cost more than the filtering it saves.
constexpr unsigned kShortestPlainRun = 24;

// Points the bound vertex array's attributes at ImDrawVerts in the bound array buffer, from
// vertex `first` on.
void point_vertex_attributes(std::size_t first) {
    // With a buffer bound, GL reads the pointer arguments as byte offsets into it. At the usual 20
    // bytes a vertex, `first` = 100 starts the attributes at byte 2000.
    const std::size_t base = first * sizeof(ImDrawVert);
    // NOLINTBEGIN(performance-no-int-to-ptr)
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, uv)));
    // Four bytes normalised to 0..1, so a channel of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, col)));
    // NOLINTEND(performance-no-int-to-ptr)
}

}  // namespace

// A program that is 0 is skipped in the set-up below and makes ready() false. The vertex array and
// buffers are made either way.
UiPainter::UiPainter() {
    textured_ = gl::build_program({glsl::kUiVertex}, {glsl::kUiTexturedFragment}, error_);
    plain_ = gl::build_program({glsl::kUiVertex}, {glsl::kUiPlainFragment}, error_);
    // A layer is drawn as its texels are (colours multiplied by coverage already).
    layer_ = gl::build_program({glsl::kUiVertex}, {glsl::kUiLayerFragment}, error_);
    if (textured_ != 0) {
        textured_projection_ = glGetUniformLocation(textured_, "u_projection");
        glUseProgram(textured_);
        // The sampler reads texture unit 0, the unit begin() makes active. Uniform values stay
        // with their program, so once is enough.
        glUniform1i(glGetUniformLocation(textured_, "u_atlas"), 0);
        glUseProgram(0);
    }
    if (plain_ != 0) {
        plain_projection_ = glGetUniformLocation(plain_, "u_projection");
    }
    if (layer_ != 0) {
        layer_projection_ = glGetUniformLocation(layer_, "u_projection");
        glUseProgram(layer_);
        glUniform1i(glGetUniformLocation(layer_, "u_atlas"), 0);
        glUseProgram(0);
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &index_buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // Bound while the vertex array is bound, so the array remembers it and begin() need not bind
    // it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Each attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so `vertices_` has to be bound first.
    point_vertex_attributes(0);
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    // drop_layer erases the entry it is given, so begin() names a new one each time round and the
    // loop ends.
    while (!layers_.empty()) {
        drop_layer(layers_.begin()->first);
    }
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &index_buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(textured_);
    glDeleteProgram(plain_);
    glDeleteProgram(layer_);
    // Both names are still 0 if no layer was ever drawn; GL ignores 0 when deleting.
    glDeleteFramebuffers(1, &scratch_frame_buffer_);
    glDeleteTextures(1, &scratch_texture_);
}

bool UiPainter::ready() const {
    return textured_ != 0 && plain_ != 0 && layer_ != 0;
}

void UiPainter::begin(ImVec2 display_pos, ImVec2 display_size, int width, int height) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The alpha factors add up coverage. Over a cleared buffer, a colour of 1.0 at alpha 0.5
    // leaves colour 0.5 and alpha 0.5, which is the multiplied form that the layer blending in
    // draw_list expects.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);

    // Dear ImGui's display rectangle, y down.
    const glm::mat4 projection = glm::ortho(display_pos.x, display_pos.x + display_size.x,
                                            display_pos.y + display_size.y, display_pos.y);
    // All three programs get the projection up front, because draw_run switches between them
    // without setting any uniform.
    glUseProgram(plain_);
    glUniformMatrix4fv(plain_projection_, 1, GL_FALSE, glm::value_ptr(projection));
    glUseProgram(layer_);
    glUniformMatrix4fv(layer_projection_, 1, GL_FALSE, glm::value_ptr(projection));
    glUseProgram(textured_);
    glUniformMatrix4fv(textured_projection_, 1, GL_FALSE, glm::value_ptr(projection));
    // Has to name the program just bound: draw_run skips glUseProgram when the two agree.
    current_ = textured_;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);  // with its index buffer; the vertex buffer binding is not the array's
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
}

void UiPainter::end() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void UiPainter::draw(const ImDrawData& data, int width, int height) {
    if (!ready() || width <= 0 || height <= 0 || data.CmdListsCount == 0) {
        return;
    }
    begin(data.DisplayPos, data.DisplaySize, width, height);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        draw_list(*data.CmdLists[n], data.DisplayPos, data.FramebufferScale, height);
    }
    end();
}

void UiPainter::draw_list(const ImDrawList& list, ImVec2 clip_offset, ImVec2 clip_scale, int height) {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImTextureID atlas_texture = atlas != nullptr ? atlas->TexID : ImTextureID{};
    // Dear ImGui copies this exact coordinate into the vertices of untextured shapes, which is why
    // plain_at can compare floats for equality.
    const ImVec2 white = atlas != nullptr ? atlas->TexUvWhitePixel : ImVec2{-1.0F, -1.0F};
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

    // Replaces the whole buffer for each list, so the driver can hand out new storage instead of
    // waiting for draws that still read the last one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    const ImDrawVert* vertices = list.VtxBuffer.Data;
    // A copy, since the list is const and the fans are respread in place.
    indices_.assign(list.IdxBuffer.Data, list.IdxBuffer.Data + list.IdxBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback == nullptr && cmd.IdxOffset + cmd.ElemCount <= indices_.size()) {
            // Each command's indices are rewritten inside their own range, so IdxOffset and
            // ElemCount stay valid. They count from the command's VtxOffset, hence the shifted
            // vertex pointer. This has to come before the upload below. Callback commands and
            // ranges past the end of the buffer are passed over.
            spread_fans(std::span<ImDrawIdx>(indices_).subspan(cmd.IdxOffset, cmd.ElemCount),
                        vertices + cmd.VtxOffset, fan_scratch_);
        }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(ImDrawIdx)),
                 indices_.data(), GL_STREAM_DRAW);
    // plain_at looks at these respread indices, the same ones that were uploaded, so the runs it
    // finds are the triangles that get drawn.
    const ImDrawIdx* indices = indices_.data();
#ifdef CONVOY_GLES
    unsigned attributes_from = 0;  // the vertex the attributes start at (0 between lists)
#endif
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) {
            // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must not
            // be called.
            if (cmd.UserCallback != ImDrawCallback_ResetRenderState) {
                cmd.UserCallback(&list, &cmd);
            }
            continue;
        }
        // From Dear ImGui's coordinates to frame buffer pixels: a clip edge at 110 with an offset
        // of 100 and a scale of 2 lands on pixel 20. For a layer the offset is its origin.
        const ImVec2 lo{(cmd.ClipRect.x - clip_offset.x) * clip_scale.x,
                        (cmd.ClipRect.y - clip_offset.y) * clip_scale.y};
        const ImVec2 hi{(cmd.ClipRect.z - clip_offset.x) * clip_scale.x,
                        (cmd.ClipRect.w - clip_offset.y) * clip_scale.y};
        if (hi.x <= lo.x || hi.y <= lo.y || cmd.ElemCount == 0) {
            continue;
        }
        // GL counts scissor rows from the bottom. In a buffer 600 high, a clip from y 100 to 150
        // starts at 600 - 150 = 450 and is 50 high.
        glScissor(static_cast<int>(lo.x), static_cast<int>(static_cast<float>(height) - hi.y),
                  static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y));
        const auto texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
        glBindTexture(GL_TEXTURE_2D, texture);
        // The white pixel means "untextured" only on the atlas; in another texture the same
        // coordinate is an ordinary texel.
        const bool on_atlas = cmd.GetTexID() == atlas_texture;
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
        // Takes a half-open range of indices counted from the command's first one. An empty range
        // draws nothing, so callers need not check for it.
        auto draw_run = [&](unsigned first, unsigned end, unsigned program) {
            if (end <= first) {
                return;
            }
            if (program != current_) {
                current_ = program;
                glUseProgram(program);
            }
            // With an index buffer bound this is a byte offset and not an address: IdxOffset 300
            // plus `first` 6, at two bytes each, gives 612.
            const auto* index_at = reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                static_cast<std::uintptr_t>(cmd.IdxOffset + first) * sizeof(ImDrawIdx));
#ifdef CONVOY_GLES
            // ES 3.0 has no base vertex: the attributes start at the command's first vertex.
            if (cmd.VtxOffset != attributes_from) {
                attributes_from = cmd.VtxOffset;
                point_vertex_attributes(attributes_from);
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), kIndexType, index_at);
#else
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(end - first), kIndexType, index_at,
                                     static_cast<GLint>(cmd.VtxOffset));
#endif
        };
        if (!on_atlas && layer_textures_.contains(texture)) {
            // A layer holds its colours multiplied by their coverage already.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            draw_run(0, cmd.ElemCount, layer_);
            // begin() sets the blending once for all lists, so it has to be put back before the
            // next command.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            continue;
        }
        // Walks the command's triangles, drawing each long untextured run with the plain
        // program and everything between with the textured one.
        unsigned textured_from = 0;
        unsigned i = 0;
        // Triangles from textured_from up to i are still waiting to be drawn with the textured
        // program. A command of 10 textured, 30 plain and 5 textured triangles comes out as three
        // draws over the indices 0 to 30, 30 to 120 and 120 to 135.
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
            // After a run that was too short, textured_from has not moved, so its triangles go out
            // with the next textured draw, where the atlas's white leaves their colour as it is.
            i = end;
        }
        // Draws what is still waiting; nothing if a plain run reached the command's end.
        draw_run(textured_from, cmd.ElemCount, textured_);
    }
#ifdef CONVOY_GLES
    // The vertex array remembers the shifted pointers, and the next list assumes that they start
    // at vertex 0.
    if (attributes_from != 0) {
        point_vertex_attributes(0);
    }
#endif
}

// Draws at once, using begin() and end() itself, so it must not be called while another list is
// being drawn: end() unbinds the vertex array and the program that list needs.
unsigned UiPainter::draw_layer(std::uintptr_t slot, const ImDrawList& list, glm::ivec2 origin,
                               glm::ivec2 size) {
    if (!ready() || size.x <= 0 || size.y <= 0) {
        return 0;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Drawn in a frame buffer of its own, then copied into the layer's texture: llvmpipe
    // samples a texture that is no frame buffer's, and holds BGRA, much faster.
    if (scratch_texture_ == 0) {
        glGenTextures(1, &scratch_texture_);
        glGenFramebuffers(1, &scratch_frame_buffer_);
    }
    // Grows along each axis and never shrinks: 200x50 followed by 100x80 makes it 200x80. It
    // starts at 0x0, so the first layer always comes through here.
    if (glm::any(glm::greaterThan(size, scratch_size_))) {
        scratch_size_ = glm::max(size, scratch_size_);
        glBindTexture(GL_TEXTURE_2D, scratch_texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scratch_size_.x, scratch_size_.y, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, scratch_frame_buffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch_texture_, 0);
        // Remembered until the next growth, so layers that fit the present size skip the check.
        scratch_complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    unsigned texture = 0;
    if (scratch_complete_) {
        glBindFramebuffer(GL_FRAMEBUFFER, scratch_frame_buffer_);
        glEnable(GL_SCISSOR_TEST);
        // glClear respects the scissor, so only the corner this layer uses is cleared.
        glScissor(0, 0, size.x, size.y);
        glClearColor(0.0F, 0.0F, 0.0F, 0.0F);
        glClear(GL_COLOR_BUFFER_BIT);
        // The layer's pixels are the window's from `origin` on: the same rasterisation, shifted
        // by whole pixels. Blended onto nothing, its colours come out multiplied by coverage.
        const ImVec2 at{static_cast<float>(origin.x), static_cast<float>(origin.y)};
        begin(at, ImVec2{static_cast<float>(size.x), static_cast<float>(size.y)}, size.x, size.y);
        draw_list(list, at, ImVec2{1.0F, 1.0F}, size.y);
        end();
        // A new slot gets an empty entry here, whose texture 0 and size 0x0 make the two tests
        // below create its storage.
        Layer& layer = layers_[slot];
        if (layer.texture == 0) {
            glGenTextures(1, &layer.texture);
            layer_textures_.insert(layer.texture);
        }
        glBindTexture(GL_TEXTURE_2D, layer.texture);
        // A layer redrawn at the same size keeps its storage and only has its texels replaced. The
        // texture's name stays the same even when the size changes.
        if (layer.size != size) {
            layer.size = size;
#ifdef CONVOY_GLES
            // ES has no BGRA: the layer holds RGBA, as the frame buffer it is copied from does.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
            // Unsized RGBA given BGRA bytes: llvmpipe keeps it as BGRA.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
            // Drawn texel for pixel over the window.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Reads from the scratch frame buffer, so it has to come before the caller's buffer is
        // bound again. Row 0 is the bottom row, which leaves the layer upside down for Dear ImGui;
        // whoever shows it flips v.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.x, size.y);
        texture = layer.texture;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

unsigned UiPainter::layer_texture(std::uintptr_t slot) const {
    const auto it = layers_.find(slot);
    return it != layers_.end() ? it->second.texture : 0;
}

void UiPainter::drop_layer(std::uintptr_t slot) {
    const auto it = layers_.find(slot);
    if (it == layers_.end()) {
        return;
    }
    // GL may give a deleted name to a later texture, which would be blended as a layer if the name
    // stayed in this set.
    layer_textures_.erase(it->second.texture);
    glDeleteTextures(1, &it->second.texture);
    layers_.erase(it);
}

}  // namespace convoy
