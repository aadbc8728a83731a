#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace convoy {

// Draws one frame of the message window (message_window.h) with Dear ImGui, whose frame has
// begun (ImGuiSession::new_frame): `title` in amber over a rule, `message` wrapped to the
// window and an OK button in the lower right, on dark grey, into the current OpenGL
// context's window of `drawable_size` pixels. Returns true when OK was clicked.
bool paint_message_panel(const std::string& title, const std::string& message, glm::ivec2 drawable_size);

}  // namespace convoy
