#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <imgui.h>

// Conversions between the game's glm values and Dear ImGui's, for render's own painters
// (this header names ImGui's types, so only render's .cpp files include it).

namespace convoy {

// A window point (pixels, y down) as ImGui's.
inline ImVec2 im(glm::vec2 p) {
    return ImVec2{p.x, p.y};
}

// An RGBA colour (0 to 1 each) packed as ImGui draws it.
inline ImU32 to_imgui(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4{c.r, c.g, c.b, c.a});
}

}  // namespace convoy
