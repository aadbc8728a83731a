#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/component.h"

namespace convoy {

// Where an object's UI elements (UiText, UiImage, UiButton) sit on the screen, in a
// 1280x720 reference canvas (x to the right, y downwards, reference pixels).
//
// `anchor` is both a point of the screen and the matching point of the element, as
// fractions: (0, 0) puts the element's top-left corner at the screen's top-left corner,
// (0.5, 0.5) centres it, (1, 1) puts its bottom-right corner at the bottom-right corner.
// `position` then moves the element from there. The canvas is scaled uniformly to fit the
// window (the smaller of width/1280 and height/720), while anchors follow the window's real
// edges, so corner elements stay in their corners when the window changes shape. The
// object's world scale (x, y) scales the element about its centre (menus shrink a pressed
// button to 0.8).
class UiRect final : public Component {
public:
    static constexpr float kReferenceWidth = 1280.0F;
    static constexpr float kReferenceHeight = 720.0F;

    UiRect() = default;
    UiRect(glm::vec2 anchor_at, glm::vec2 offset, glm::vec2 extent)
        : anchor(anchor_at), position(offset), size(extent) {}

    glm::vec2 anchor{0.5F, 0.5F};
    glm::vec2 position{0.0F};
    glm::vec2 size{200.0F, 60.0F};
    // Height of this object's text in reference pixels.
    float font_size = 32.0F;
    // Where the text sits across the element: 0 left, 0.5 centred, 1 right.
    float text_align = 0.5F;
};

// A rectangle on the screen in window pixels (y downwards).
struct ScreenRect {
    glm::vec2 min{0.0F};
    glm::vec2 max{0.0F};
    [[nodiscard]] bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    [[nodiscard]] glm::vec2 size() const { return max - min; }
};

// The canvas scale for a window of `window_size` pixels: min(width/1280, height/720);
// 0 for an empty window.
[[nodiscard]] float ui_canvas_scale(glm::vec2 window_size);

// Where an element with this placement lands in a window of `window_size` pixels, scaled
// about its centre by `scale` (the object's world scale x, y). Negative sizes count as 0.
[[nodiscard]] ScreenRect ui_screen_rect(glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                                        glm::vec2 window_size, glm::vec2 scale = glm::vec2{1.0F});

}  // namespace convoy
