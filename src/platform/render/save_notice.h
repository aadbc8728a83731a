#pragma once

#include <string>

#include <glm/vec2.hpp>

struct ImDrawList;
struct ImFont;

namespace convoy {

// The small persistent notice of progress that is not saved ("Progress not saved: No space
// left on device"): a dark red strip at the top centre of the window (its top 6 pixels
// left free), over the game and its ads, drawn at every frame while the preference store's
// saves fail.

// The notice's text for the store's reason.
[[nodiscard]] std::string save_notice_text(const std::string& reason);
// Draws the notice for `reason`.
void paint_save_notice(ImDrawList& draw, ImFont& font, glm::vec2 window_size, const std::string& reason);

}  // namespace convoy
