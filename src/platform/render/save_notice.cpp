/*
 * Words, sizes and paints a one-strip warning with ImGui. It keeps no state between calls, so the
 * caller repeats it in each frame that should show it.
 */
#include "platform/render/save_notice.h"

#include <algorithm>

#include <imgui.h>

namespace convoy {

namespace {

constexpr float kPad = 8.0F;
constexpr float kTop = 6.0F;

float save_notice_pixels(glm::vec2 window_size) {
    // A window 720 high gives 20.16 pixels; one 400 high would give 11.2 and is held at 14.
    return std::clamp(window_size.y * 0.028F, 14.0F, 28.0F);
}

struct NoticeRect {
    ImVec2 min;
    ImVec2 max;
};

NoticeRect save_notice_rect(glm::vec2 window_size, ImVec2 text_size) {
    // A full pad goes left and right, but half a pad above and below, which the text's offset in
    // paint_save_notice() must match. Text of 200 by 20 in a window 800 wide gives a strip of 216
    // by 28 starting at x = 292.
    const float w = text_size.x + 2.0F * kPad;
    const float h = text_size.y + kPad;
    const float left = std::max(0.0F, (window_size.x - w) * 0.5F);
    return NoticeRect{ImVec2{left, kTop}, ImVec2{left + w, kTop + h}};
}

}  // namespace

std::string save_notice_text(const std::string& reason) {
    return "Progress not saved: " + reason;
}

void paint_save_notice(ImDrawList& draw, ImFont& font, glm::vec2 window_size, const std::string& reason) {
    const std::string text = save_notice_text(reason);
    const float pixels = save_notice_pixels(window_size);
    const ImVec2 extent = font.CalcTextSizeA(pixels, window_size.x - 4.0F * kPad, 0.0F, text.c_str());
    const NoticeRect r = save_notice_rect(window_size, extent);
    draw.AddRectFilled(r.min, r.max, IM_COL32(150, 24, 24, 235), 6.0F);
    draw.AddRect(r.min, r.max, IM_COL32(255, 210, 200, 255), 6.0F, ImDrawFlags_None, 1.5F);
    draw.AddText(&font, pixels, ImVec2{r.min.x + kPad, r.min.y + kPad * 0.5F}, IM_COL32(255, 255, 255, 255),
                 text.c_str(), nullptr, window_size.x - 4.0F * kPad);
}

}  // namespace convoy
