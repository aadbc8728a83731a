#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

struct ImDrawData;
struct ImDrawList;
struct ImVec2;

namespace convoy {

// Draws Dear ImGui's draw lists into the bound frame buffer, as its OpenGL 3 backend does
// (the same blending, scissors, projection and vertices), except that the triangles that
// carry no texture (every vertex on the font atlas's white pixel: fills, edges, their
// smoothed rims) are drawn without sampling the atlas. A software renderer spends most of a
// UI pixel's time filtering the texture, and a fill multiplied by white comes out the same.
// Runs of each kind are drawn in their order, so overlaps blend as before. Convex fills are
// cut into triangles with short edges (fan_spreader.h). Needs a current OpenGL 3.3 context
// from making to destruction.
//
// It also keeps layers: textures that hold a part of the UI drawn once (ui_layer_plan.h). A
// layer's texture, given to Dear ImGui as an image over the window pixels it was drawn from,
// is drawn texel for pixel and blended as the colours multiplied by their coverage that it
// holds, so that it lands as its parts drawn one over the other would.
class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // False, with error() telling why, when its shaders did not build.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] const std::string& error() const { return error_; }

    // Draws `data` over a frame buffer of `width` x `height` pixels (ImGui's display size
    // times its frame buffer scale); valid after ImGui::Render() until the next NewFrame().
    // Leaves blending, scissors and the programs off.
    void draw(const ImDrawData& data, int width, int height);

    // Draws `list` (in window pixels, one pixel a frame buffer pixel) into the layer of
    // `slot`, which covers the window's pixels from `origin` to `origin + size`; returns its
    // texture, 0 when none could be made. Keeps the frame buffer bound before; leaves the
    // viewport to the next draw.
    unsigned draw_layer(std::uintptr_t slot, const ImDrawList& list, glm::ivec2 origin, glm::ivec2 size);
    // The texture of `slot`'s layer; 0 when it has none.
    [[nodiscard]] unsigned layer_texture(std::uintptr_t slot) const;
    void drop_layer(std::uintptr_t slot);

private:
    struct Layer {
        unsigned texture = 0;
        glm::ivec2 size{0};
    };

    void begin(ImVec2 display_pos, ImVec2 display_size, int width, int height);
    void draw_list(const ImDrawList& list, ImVec2 clip_offset, ImVec2 clip_scale, int height);
    void end();

    std::string error_;
    unsigned textured_ = 0;  // the backend's: colour times the atlas
    unsigned plain_ = 0;     // colour alone
    unsigned layer_ = 0;     // a layer's texels as they are
    int textured_projection_ = -1;
    int plain_projection_ = -1;
    int layer_projection_ = -1;
    unsigned current_ = 0;  // the program in use while drawing
    unsigned vao_ = 0;
    unsigned vertices_ = 0;
    unsigned index_buffer_ = 0;
    std::vector<unsigned short> indices_;  // a list's, with its fans spread (ImDrawIdx)
    std::vector<unsigned short> fan_scratch_;
    std::unordered_map<std::uintptr_t, Layer> layers_;
    // Where layers are drawn before they are copied to their textures.
    unsigned scratch_texture_ = 0;
    unsigned scratch_frame_buffer_ = 0;
    glm::ivec2 scratch_size_{0};
    bool scratch_complete_ = false;
    std::unordered_set<unsigned> layer_textures_;
};

}  // namespace convoy
