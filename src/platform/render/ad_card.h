#pragma once

#include <glm/vec2.hpp>

#include "platform/ui/ui_rect.h"

namespace convoy {

// Where the window draws a full-screen ad: a card centred on the screen, 920x480 reference
// pixels scaled with the UI canvas, and a round close mark in its top-right corner. The
// painter and the click handling both read it from here, so the mark takes clicks exactly
// where it is drawn. All values in window pixels (y down).

struct AdCloseMark {
    glm::vec2 centre{0.0F};
    float radius = 0.0F;
    // True for a point inside the mark's circle (its rim included).
    [[nodiscard]] bool contains(glm::vec2 point) const;
};

// The card in a window of `window_size` pixels; empty for an empty window.
[[nodiscard]] ScreenRect ad_card_rect(glm::vec2 window_size);
// The close mark of the card in a window of `window_size` pixels.
[[nodiscard]] AdCloseMark ad_close_mark(glm::vec2 window_size);

}  // namespace convoy
