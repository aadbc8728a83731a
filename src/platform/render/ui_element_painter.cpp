/*
 * Draws UI elements into an ImGui draw list in two steps that share one result. paint_element()
 * turns the element's sprite into a SpriteLook, adjusts its colours for a button, press or hover,
 * and hands it to the painter of its shape or draws a plain rectangle. The TextLook it returns
 * tells paint_text() which colour to use, whether to outline and whether to shrink, so the text is
 * drawn after the image. Nothing is kept between calls.
 */
#include "platform/render/ui_element_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

#include "platform/render/imgui_glm.h"
#include "platform/render/ui_layout.h"
#include "platform/render/ui_look.h"

namespace convoy {

namespace {

// Scales the colour but not the alpha, and caps each channel at 1: 0.95 brightened by 1.15 gives
// 1.0, not 1.09.
glm::vec4 scaled_rgb(glm::vec4 c, float k) {
    return glm::vec4{glm::min(glm::vec3{c} * k, glm::vec3{1.0F}), c.a};
}

// The screen direction (y down) of a turn `angle` counter-clockwise from straight up.
glm::vec2 direction(float angle) {
    // Angle 0 gives (0, -1), up on a screen whose y grows downwards; a quarter turn gives (-1, 0),
    // to the left.
    return glm::vec2{-std::sin(angle), -std::cos(angle)};
}

// The speedometer's scale: zero at the lower left, full scale at the lower right.
constexpr float kDialZero = 2.2F;  // radians counter-clockwise from up
// Taken away from kDialZero along the scale, so full scale is at 2.2 - 4.4 = -2.2, the mirror
// image of zero.
constexpr float kDialSweep = 4.4F;
constexpr float kDialMarks = 10.0F;

void paint_dial(ImDrawList& draw, glm::vec2 centre, float radius, const SpriteLook& look) {
    draw.AddCircleFilled(im(centre), radius, to_imgui(look.fill), 48);
    draw.AddCircle(im(centre), radius, to_imgui(look.edge), 48, std::max(2.0F, radius * 0.04F));
    // Both ends are included, which makes eleven marks; mark 5 falls at angle 0, straight up. Even
    // marks start further in and so are longer.
    for (int i = 0; i <= static_cast<int>(kDialMarks); ++i) {
        const float t = static_cast<float>(i) / kDialMarks;
        const glm::vec2 d = direction(kDialZero - kDialSweep * t);
        const float inner = i % 2 == 0 ? 0.78F : 0.86F;
        draw.AddLine(im(centre + d * radius * inner), im(centre + d * radius * 0.94F), to_imgui(look.edge),
                     std::max(1.5F, radius * 0.03F));
    }
}

void paint_needle(ImDrawList& draw, glm::vec2 centre, float radius, float angle, const SpriteLook& look) {
    // The angle is added to the zero mark's, so 0 rests on zero and full scale needs -4.4: the
    // needle climbs the scale as its angle falls.
    const glm::vec2 d = direction(kDialZero + angle);
    const glm::vec2 side{-d.y, d.x};
    const float w = std::max(2.0F, radius * 0.05F);
    draw.AddTriangleFilled(im(centre + d * radius * 0.8F), im(centre + side * w), im(centre - side * w),
                           to_imgui(look.fill));
    // The hub comes last, over the needle's blunt base.
    draw.AddCircleFilled(im(centre), radius * 0.08F, to_imgui(look.fill), 16);
}

void paint_lock(ImDrawList& draw, const ScreenRect& r, const SpriteLook& look) {
    const glm::vec2 size = r.size();
    const float s = std::min(size.x, size.y);
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    const glm::vec2 body_min = c + glm::vec2{-0.32F, -0.05F} * s;
    const glm::vec2 body_max = c + glm::vec2{0.32F, 0.4F} * s;
    // The shackle is a whole ring; the body drawn after it covers its lower part and leaves only
    // the arch showing.
    draw.AddCircle(im(c + glm::vec2{0.0F, -0.1F} * s), 0.2F * s, to_imgui(look.fill), 24, 0.08F * s);
    draw.AddRectFilled(im(body_min), im(body_max), to_imgui(look.fill), 0.06F * s);
    draw.AddRect(im(body_min), im(body_max), to_imgui(look.edge), 0.06F * s, ImDrawFlags_None, 2.0F);
    draw.AddCircleFilled(im(c + glm::vec2{0.0F, 0.15F} * s), 0.06F * s, to_imgui(look.edge), 12);
}

void paint_steering_wheel(ImDrawList& draw, const ScreenRect& r, float angle, const SpriteLook& look,
                          ElementParts parts) {
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    const float radius = std::min(r.size().x, r.size().y) * 0.45F;
    // Painting kStill and then kTurning puts down the same pieces in the same order as kAll, so a
    // stored rim can lie under freshly drawn spokes.
    if (parts != ElementParts::kTurning) {
        draw.AddCircleFilled(im(c), radius, to_imgui(look.fill), 48);
        draw.AddCircle(im(c), radius * 0.9F, to_imgui(look.edge), 48, radius * 0.12F);
    }
    if (parts == ElementParts::kStill) {
        return;
    }
    // The half turn added below points the first spoke straight down at angle 0; the other two sit
    // about 120 degrees to either side of it.
    for (float spoke : {0.0F, 2.1F, -2.1F}) {
        draw.AddLine(im(c), im(c + direction(angle + spoke + 3.1416F) * radius * 0.85F), to_imgui(look.edge),
                     radius * 0.1F);
    }
    draw.AddCircleFilled(im(c), radius * 0.18F, to_imgui(look.edge), 24);
}

// An arrowhead pointing `angle` counter-clockwise from straight up, filling the rect.
void paint_arrow(ImDrawList& draw, const ScreenRect& r, float angle, const SpriteLook& look) {
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    // The wing corners lie about 1.04 s from the centre, just under half the shorter side, so the
    // corners stay inside the rect at every angle.
    const float s = std::min(r.size().x, r.size().y) * 0.48F;
    const glm::vec2 ahead = direction(angle);
    const glm::vec2 side{-ahead.y, ahead.x};
    const glm::vec2 tip = c + ahead * s;
    const glm::vec2 left = c - ahead * s * 0.75F + side * s * 0.72F;
    const glm::vec2 right = c - ahead * s * 0.75F - side * s * 0.72F;
    const glm::vec2 notch = c - ahead * s * 0.3F;
    // The notch makes the outline concave, so the fill is split along the line from tip to notch
    // into two triangles.
    draw.AddTriangleFilled(im(tip), im(left), im(notch), to_imgui(look.fill));
    draw.AddTriangleFilled(im(tip), im(notch), im(right), to_imgui(look.fill));
    const ImVec2 outline[4] = {im(tip), im(left), im(notch), im(right)};
    draw.AddPolyline(outline, 4, to_imgui(look.edge), ImDrawFlags_Closed, std::max(1.5F, s * 0.06F));
}

}  // namespace

// Needles and arrows follow the element's angle too, but they turn whole and leave no still part
// to keep, so they do not count.
bool turns_within(const UiElement& e) {
    return e.has_image && sprite_look(e.sprite, e.image_color, false).shape == SpriteShape::kSteeringWheel;
}

// Only the steering wheel heeds `parts`; every other shape is drawn whole whichever value is
// passed.
TextLook paint_element(ImDrawList& draw, const UiElement& e, const ElementState& state, ElementParts parts) {
    const ScreenRect& r = e.rect;
    const glm::vec2 size = r.size();
    const float rounding = std::min(size.x, size.y) * 0.18F;
    TextLook text;
    if (!e.has_image && !state.button) {
        return text;  // a text alone, over whatever lies behind it
    }
    const bool full_screen =
        size.x >= 0.95F * ImGui::GetIO().DisplaySize.x && size.y >= 0.95F * ImGui::GetIO().DisplaySize.y;
    // A button without an image starts fully transparent and plain, which lets the next step give
    // it the button colours.
    SpriteLook look = e.has_image ? sprite_look(e.sprite, e.image_color, full_screen)
                                  : SpriteLook{SpriteShape::kPlain, glm::vec4{0.0F}, glm::vec4{0.0F}};
    // Shapes such as locks and arrows keep their own colours even on a button.
    if (state.button && (look.shape == SpriteShape::kPlain || look.shape == SpriteShape::kPanel)) {
        // Buttons are olive with a light rim, whatever image they carry.
        look.fill = e.has_image && e.sprite.empty() && e.image_color != glm::vec4{1.0F}
                        ? e.image_color
                        : glm::vec4{0.30F, 0.38F, 0.20F, 0.95F};
        look.edge = glm::vec4{1.0F, 1.0F, 1.0F, state.hovered ? 0.95F : 0.6F};
    }
    // Pressed wins over hovered. Only the fill changes: a green of 0.38 goes to 0.285 when pressed
    // and to 0.437 when hovered.
    if (state.pressed) {
        look.fill = scaled_rgb(look.fill, 0.75F);
    } else if (state.hovered) {
        look.fill = scaled_rgb(look.fill, 1.15F);
    }
    const glm::vec2 centre = (r.min + r.max) * 0.5F;
    const float radius = std::min(size.x, size.y) * 0.5F;
    switch (look.shape) {
        case SpriteShape::kDial:
            paint_dial(draw, centre, radius, look);
            text.colour = text_colour_on(look.fill);
            text.outline = false;
            return text;
        case SpriteShape::kNeedle:
            paint_needle(draw, centre, radius, e.angle, look);
            return text;
        case SpriteShape::kLock:
            paint_lock(draw, r, look);
            return text;
        case SpriteShape::kSteeringWheel:
            paint_steering_wheel(draw, r, e.angle, look, parts);
            return text;
        case SpriteShape::kArrow:
            paint_arrow(draw, r, e.angle, look);
            return text;
        case SpriteShape::kAdImage:
            draw.AddRectFilled(im(r.min), im(r.max), to_imgui(look.fill), rounding * 0.4F);
            draw.AddRect(im(r.min), im(r.max), to_imgui(look.edge), rounding * 0.4F, ImDrawFlags_None, 1.5F);
            text.colour = text_colour_on(look.fill);
            return text;
        // The remaining shapes, plain and panel among them, are drawn as a rectangle below.
        default:
            break;
    }
    const float corner = state.button ? rounding : (look.shape == SpriteShape::kPanel ? 14.0F : 0.0F);
    if (look.fill.a > 0.0F) {
        draw.AddRectFilled(im(r.min), im(r.max), to_imgui(look.fill), corner);
    }
    if (look.edge.a > 0.0F) {
        // The border is 4% of the height, held between 2 and 4 pixels: 3.2 for a height of 80.
        draw.AddRect(im(r.min), im(r.max), to_imgui(look.edge), corner, ImDrawFlags_None,
                     std::max(2.0F, std::min(size.y * 0.04F, 4.0F)));
    }
    text.colour = text_colour_on(look.fill);
    // A fill less than half opaque lets the background through, so the text needs its outline
    // there.
    text.outline = look.fill.a < 0.5F;
    text.fit = state.button;
    return text;
}

void paint_text(ImDrawList& draw, ImFont& font, const UiElement& e, const TextLook& look) {
    std::vector<std::string> lines;
    std::stringstream in(e.text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const glm::vec2 size = e.rect.size();
    // Long texts wrap inside their element rather than running over its edges.
    const float pad = std::min(size.x * 0.05F, e.font_pixels * 0.4F);
    // At least one font size, so a very narrow element still has a positive width to wrap in. With
    // width 200 and font 20, the pad is 8 and the room 184.
    const float room = std::max(size.x - 2.0F * pad, e.font_pixels);
    float pixels = e.font_pixels;
    if (look.fit) {
        // A button's label stays on one line: it shrinks to its button instead of wrapping.
        for (const std::string& line : lines) {
            // Each line is measured at the size the lines before it left, so the widest one
            // decides for all.
            const float wide = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, line.c_str()).x;
            if (wide > room) {
                // A label 230 wide in a room of 184 goes from 20 pixels to 16. The size stops at
                // half the font size, beyond which a long label overruns the room.
                pixels = std::max(pixels * room / wide, e.font_pixels * 0.5F);
            }
        }
    }
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        if (look.fit) {
            wrapped.push_back(line);
            continue;
        }
        std::string rest = line;
        while (!rest.empty()) {
            const char* end = font.CalcWordWrapPositionA(e.font_pixels / font.FontSize, rest.c_str(),
                                                         rest.c_str() + rest.size(), room);
            std::size_t n = static_cast<std::size_t>(end - rest.c_str());
            // A wrap position at the very start would leave `rest` unchanged and the loop endless,
            // so the remainder is taken whole.
            if (n == 0) {
                n = rest.size();
            }
            std::string piece = rest.substr(0, n);
            // Trailing spaces would count in the measured width and shift centred or right-aligned
            // lines.
            while (!piece.empty() && piece.back() == ' ') {
                piece.pop_back();
            }
            wrapped.push_back(piece);
            rest = rest.substr(n);
            while (!rest.empty() && rest.front() == ' ') {
                rest.erase(rest.begin());
            }
        }
    }
    const float line_height = pixels * 1.15F;
    // Three lines at 20 pixels are 23 high each, so the block starts 34.5 above the element's
    // middle.
    float y = (e.rect.min.y + e.rect.max.y) * 0.5F - line_height * static_cast<float>(wrapped.size()) * 0.5F;
    const float shadow = std::max(1.0F, pixels * 0.06F);
    const ImU32 colour = to_imgui(look.colour);
    const ImU32 dark = IM_COL32(0, 0, 0, 200);
    for (const std::string& line : wrapped) {
        const ImVec2 extent = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, line.c_str());
        // The alignment shares out the space left over: 0 is left, 0.5 centred, 1 right. A line
        // wider than the room makes that space negative, so when centred it spills equally over
        // both sides.
        const float x =
            e.rect.min.x + pad + (size.x - 2.0F * pad - extent.x) * std::clamp(e.text_align, 0.0F, 1.0F);
        // Four dark copies around the text keep it readable on any background; otherwise one
        // fainter copy to the lower right is enough. The text itself goes on top.
        if (look.outline) {
            for (const glm::vec2 o : {glm::vec2{-1, 0}, glm::vec2{1, 0}, glm::vec2{0, -1}, glm::vec2{0, 1}}) {
                draw.AddText(&font, pixels, ImVec2{x + o.x * shadow, y + o.y * shadow}, dark, line.c_str());
            }
        } else {
            draw.AddText(&font, pixels, ImVec2{x + shadow, y + shadow}, IM_COL32(0, 0, 0, 120), line.c_str());
        }
        draw.AddText(&font, pixels, ImVec2{x, y}, colour, line.c_str());
        y += line_height;
    }
}

}  // namespace convoy
