/*
 * Lays out a full-window ImGui panel and draws it at once, ending the ImGui frame that the caller
 * began. The buffer swap is left to the caller.
 */
#include "platform/render/message_panel.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/render/gl_api.h"

namespace convoy {

bool paint_message_panel(const std::string& title, const std::string& message, glm::ivec2 drawable_size) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2{0.0F, 0.0F});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("message", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextColored(ImVec4{1.0F, 0.75F, 0.3F, 1.0F}, "%s", title.c_str());
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::PushTextWrapPos(0.0F);
    // Taken as plain text, so a percent sign in the message is not read as a format.
    ImGui::TextUnformatted(message.c_str());
    ImGui::PopTextWrapPos();
    const float button_width = 120.0F;
    // Placed from the window's corner, whatever the message's length: a display 640 wide puts the
    // button at x = 504.
    ImGui::SetCursorPos(
        ImVec2{io.DisplaySize.x - button_width - 16.0F, io.DisplaySize.y - ImGui::GetFrameHeight() - 16.0F});
    const bool ok = ImGui::Button("OK", ImVec2{button_width, 0.0F});
    ImGui::End();
    ImGui::Render();
    // The viewport is in drawable pixels, which can outnumber ImGui's display units on a dense
    // screen.
    glViewport(0, 0, drawable_size.x, drawable_size.y);
    glClearColor(0.1F, 0.1F, 0.1F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return ok;
}

}  // namespace convoy
