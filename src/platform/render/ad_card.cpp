/*
 * Derives a full-screen ad's card and close mark from the window size alone, scaling fixed
 * reference sizes by the UI canvas factor.
 */
#include "platform/render/ad_card.h"

#include <glm/geometric.hpp>

namespace convoy {

namespace {

constexpr glm::vec2 kCardHalf{460.0F, 240.0F};  // reference pixels
constexpr float kMarkInset = 36.0F;             // from the card's top and right edges
constexpr float kMarkRadius = 24.0F;

}  // namespace

bool AdCloseMark::contains(glm::vec2 point) const {
    // Without the radius test, a default mark would still contain its own centre, at distance 0.
    return radius > 0.0F && glm::distance(point, centre) <= radius;
}

ScreenRect ad_card_rect(glm::vec2 window_size) {
    const float k = ui_canvas_scale(window_size);
    const glm::vec2 centre = window_size * 0.5F;
    return ScreenRect{centre - kCardHalf * k, centre + kCardHalf * k};
}

AdCloseMark ad_close_mark(glm::vec2 window_size) {
    const float k = ui_canvas_scale(window_size);
    const ScreenRect card = ad_card_rect(window_size);
    // At k = 0.5 the centre lies 18 pixels inside both edges, with radius 12.
    return AdCloseMark{glm::vec2{card.max.x - kMarkInset * k, card.min.y + kMarkInset * k}, kMarkRadius * k};
}

}  // namespace convoy
