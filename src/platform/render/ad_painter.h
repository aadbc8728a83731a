#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ad_sdks/ad_surface.h"

struct ImDrawList;
struct ImFont;

namespace convoy {

class ServiceRegistry;

// The full-screen ad that lies on top when several are open: the last one listed (not
// empty). The painter draws it and the close mark (ad_card.h) closes it.
[[nodiscard]] const AdOverlay& top_overlay(const std::vector<AdOverlay>& overlays);

// Draws the ads that the simulated networks have on screen, over the game's own UI, in a
// window of `window` pixels: banners and medium rectangles as labelled rectangles where the
// SDK placed them, full-screen ads as a card over a dimmed screen with the network, the
// format, the countdown to the close and a close mark.
void paint_ads(ImDrawList& draw, ImFont& font, const ServiceRegistry& services, glm::vec2 window);

}  // namespace convoy
