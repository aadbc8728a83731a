#pragma once

#include <string>

struct ImDrawData;

namespace convoy {

// Draws Dear ImGui's draw lists into the bound frame buffer, as its OpenGL 3 backend does
// (the same blending, scissors, projection and vertices), except that the triangles that
// carry no texture (every vertex on the font atlas's white pixel: fills, edges, their
// smoothed rims) are drawn without sampling the atlas. A software renderer spends most of a
// UI pixel's time filtering the texture, and a fill multiplied by white comes out the same.
// Runs of each kind are drawn in their order, so overlaps blend as before. Needs a current
// OpenGL 3.3 context from making to destruction.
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

private:
    std::string error_;
    unsigned textured_ = 0;  // the backend's: colour times the atlas
    unsigned plain_ = 0;     // colour alone
    int textured_projection_ = -1;
    int plain_projection_ = -1;
    unsigned vao_ = 0;
    unsigned vertices_ = 0;
    unsigned indices_ = 0;
};

}  // namespace convoy
