#include "platform/ui/ui_rect.h"

#include <algorithm>

#include <glm/common.hpp>

namespace convoy {

float ui_canvas_scale(glm::vec2 window_size) {
    if (window_size.x <= 0.0F || window_size.y <= 0.0F) {
        return 0.0F;
    }
    return std::min(window_size.x / UiRect::kReferenceWidth, window_size.y / UiRect::kReferenceHeight);
}

ScreenRect ui_screen_rect(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 window_size,
                          glm::vec2 scale) {
    const float k = ui_canvas_scale(window_size);
    const glm::vec2 extent = glm::max(size, glm::vec2{0.0F}) * k;
    // The anchor point of the window, moved by the offset, is the anchor point of the element.
    const glm::vec2 pin = anchor * window_size + position * k;
    const glm::vec2 min = pin - anchor * extent;
    const glm::vec2 centre = min + extent * 0.5F;
    const glm::vec2 half = extent * 0.5F * glm::abs(scale);
    return ScreenRect{centre - half, centre + half};
}

}  // namespace convoy
