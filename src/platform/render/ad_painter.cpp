/*
 * Paints the visible ads into an ImGui draw list from back to front: banners first, then, if a
 * full-screen ad is open, a dimming layer, the card, its text and the close mark. Only the topmost
 * overlay is drawn. The card and mark come from ad_card.h, so changes to their geometry belong
 * there.
 */
#include "platform/render/ad_painter.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include <imgui.h>

#include "platform/render/ad_card.h"
#include "platform/render/imgui_glm.h"
#include "platform/render/ui_look.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

namespace {

void centred_text(ImDrawList& draw, ImFont& font, float pixels, glm::vec2 centre, const std::string& text,
                  ImU32 colour) {
    // AddText places text by its top-left corner, so half the measured extent is taken off the
    // centre.
    const ImVec2 extent = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, text.c_str());
    draw.AddText(&font, pixels, ImVec2{centre.x - extent.x * 0.5F, centre.y - extent.y * 0.5F}, colour,
                 text.c_str());
}

}  // namespace

const AdOverlay& top_overlay(const std::vector<AdOverlay>& overlays) {
    // back() on an empty vector is undefined; paint_ads returns before this call when no overlay
    // is open.
    return overlays.back();
}

void paint_ads(ImDrawList& draw, ImFont& font, const ServiceRegistry& services, glm::vec2 window) {
    const float k = ui_canvas_scale(window);
    // The window is divided by k below, so a zero scale has to stop here.
    if (k <= 0.0F) {
        return;
    }
    // The SDKs lay banners out in points; the reference canvas is the points' screen.
    const int points_w = static_cast<int>(window.x / k);
    const int points_h = static_cast<int>(window.y / k);
    for (const AdBannerRect& b : visible_banners(services, points_w, points_h)) {
        // From points back to pixels: at k = 1.5 a banner at x 100, 320 wide, spans pixels 150 to
        // 630.
        const glm::vec2 lo = glm::vec2{static_cast<float>(b.x), static_cast<float>(b.y)} * k;
        const glm::vec2 hi = lo + glm::vec2{static_cast<float>(b.width), static_cast<float>(b.height)} * k;
        draw.AddRectFilled(im(lo), im(hi), IM_COL32(245, 245, 240, 235));
        draw.AddRect(im(lo), im(hi), IM_COL32(40, 90, 200, 255), 0.0F, ImDrawFlags_None, 2.0F);
        const std::string label = ad_banner_label(b);
        // The label is limited by the banner's height first, then by its width. At k = 1 a 300x50
        // banner starts at 20 pixels; a label measuring 360 wide exceeds the 270 allowed and
        // shrinks to 15.
        float pixels = std::min(20.0F * k, (hi.y - lo.y) * 0.4F);
        const float wide = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, label.c_str()).x;
        if (wide > (hi.x - lo.x) * 0.9F) {
            pixels *= (hi.x - lo.x) * 0.9F / wide;
        }
        centred_text(draw, font, pixels, (lo + hi) * 0.5F, label, IM_COL32(30, 40, 70, 255));
        draw.AddText(&font, 12.0F * k, ImVec2{lo.x + 3.0F, lo.y + 2.0F}, IM_COL32(120, 120, 120, 255), "Ad");
    }
    const std::vector<AdOverlay> overlays = visible_overlays(services);
    if (overlays.empty()) {
        return;
    }
    draw.AddRectFilled(ImVec2{0.0F, 0.0F}, im(window), IM_COL32(8, 10, 16, 235));
    const AdOverlay& ad = top_overlay(overlays);
    const ScreenRect card = ad_card_rect(window);
    const glm::vec2 centre = (card.min + card.max) * 0.5F;
    const glm::vec2 half = card.size() * 0.5F;
    draw.AddRectFilled(im(card.min), im(card.max), IM_COL32(34, 44, 70, 255), 18.0F * k);
    draw.AddRect(im(card.min), im(card.max), IM_COL32(120, 160, 240, 255), 18.0F * k, ImDrawFlags_None,
                 3.0F * k);
    const std::vector<std::string> lines = ad_overlay_lines(ad);
    // y is the centre of a line, not its top. In reference pixels from the card's centre, the
    // lines sit at -120, -30, 30, 90 and so on.
    float y = centre.y - 120.0F * k;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float pixels = (i == 0 ? 48.0F : 30.0F) * k;
        centred_text(draw, font, pixels, {centre.x, y}, lines[i],
                     i == 0 ? IM_COL32(255, 255, 255, 255) : IM_COL32(200, 215, 240, 255));
        y += (i == 0 ? 90.0F : 60.0F) * k;
    }
    // The close mark: a press inside it closes the ad early (the window takes the press).
    const AdCloseMark mark = ad_close_mark(window);
    // Half the radius along both axes puts the cross's tips about 0.71 of the radius from the
    // centre, inside the disc.
    const float arm = mark.radius * 0.5F;
    draw.AddCircleFilled(im(mark.centre), mark.radius, IM_COL32(0, 0, 0, 160), 24);
    draw.AddLine(im(mark.centre - glm::vec2{arm}), im(mark.centre + glm::vec2{arm}),
                 IM_COL32(230, 230, 230, 255), 3.0F * k);
    draw.AddLine(im(mark.centre + glm::vec2{-arm, arm}), im(mark.centre + glm::vec2{arm, -arm}),
                 IM_COL32(230, 230, 230, 255), 3.0F * k);
    draw.AddText(&font, 14.0F * k, ImVec2{centre.x - half.x + 14.0F * k, centre.y + half.y - 30.0F * k},
                 IM_COL32(150, 160, 180, 255), "Simulated ad");
}

}  // namespace convoy
