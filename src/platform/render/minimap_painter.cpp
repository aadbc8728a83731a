/*
 * Fits a course into a screen rectangle and paints it through ImGui. MinimapFrame works out one
 * scale and a centre from the map's points, and the painters send world points through its at(),
 * so water, road, checkpoints and vehicle line up. Sizes of lines, dots and the arrow follow the
 * rectangle's shorter side, with a minimum so that they stay readable on a small map.
 */
#include "platform/render/minimap_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <imgui.h>

#include "platform/world/minimap.h"

namespace convoy {

namespace {

ImVec2 im(glm::vec2 p) {
    return ImVec2{p.x, p.y};
}

// The corners of a zone on the ground, world space.
std::array<glm::vec3, 4> corners_of(const MinimapZone& z) {
    // Yaw 0 runs along +Z, with `across` then +X. The corners are returned in order round the
    // outline, as a filled quad needs them; another order would cross its sides.
    const glm::vec3 along{std::sin(z.yaw), 0.0F, std::cos(z.yaw)};
    const glm::vec3 across{along.z, 0.0F, -along.x};
    const glm::vec3 a = along * (z.size.z * 0.5F);
    const glm::vec3 b = across * (z.size.x * 0.5F);
    return {z.centre - a - b, z.centre - a + b, z.centre + a + b, z.centre + a - b};
}

}  // namespace

MinimapFrame::MinimapFrame(const Minimap& map, const ScreenRect& rect) {
    // The box starts inside out, so the first point sets both ends. If it is still inside out
    // after the loops, the map had no points.
    glm::vec2 lo{1e30F};
    glm::vec2 hi{-1e30F};
    auto grow = [&lo, &hi](glm::vec3 p) {
        lo = glm::min(lo, glm::vec2{p.x, p.z});
        hi = glm::max(hi, glm::vec2{p.x, p.z});
    };
    for (const glm::vec3& p : map.road) {
        grow(p);
    }
    for (const glm::vec3& p : map.checkpoints) {
        grow(p);
    }
    for (const MinimapZone& z : map.water) {
        for (const glm::vec3& c : corners_of(z)) {
            grow(c);
        }
    }
    // The vehicle is not passed to grow(), so driving away from the course does not change the
    // scale.
    const glm::vec2 vehicle{map.vehicle.x, map.vehicle.z};
    if (hi.x < lo.x) {
        lo = hi = map.show_vehicle ? vehicle : glm::vec2{0.0F};
    }
    // At least 20 units each way: a single point or a straight road would otherwise divide by zero
    // or zoom in without limit.
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2{20.0F});
    const glm::vec2 room = glm::max(rect.size() * 0.84F, glm::vec2{1.0F});
    // The tighter axis decides. In a 200 pixel square, `room` is 168, so a course of 400 by 100
    // units gets min(0.42, 1.68) = 0.42 pixels a unit.
    scale_ = std::min(room.x / extent.x, room.y / extent.y);
    centre_world_ = (lo + hi) * 0.5F;
    centre_screen_ = (rect.min + rect.max) * 0.5F;
    if (map.show_vehicle) {
        // Off the course the window slides from the course's middle to the vehicle, all
        // the way once it is half the course's smaller extent out, at the same scale; on
        // the way the vehicle never leaves the course's box on the map.
        const glm::vec2 out = glm::max(glm::max(lo - vehicle, vehicle - hi), glm::vec2{0.0F});
        // For that 400 by 100 course `reach` is 50, so a vehicle 25 units past the edge moves the
        // centre halfway to it. `out` is zero inside the box, which leaves the course centred.
        const float reach = 0.5F * std::min(extent.x, extent.y);
        const float t = std::clamp(glm::length(out) / reach, 0.0F, 1.0F);
        centre_world_ += (vehicle - centre_world_) * t;
    }
}

glm::vec2 MinimapFrame::at(glm::vec3 world) const {
    // North up: +Z goes up the screen, whose y grows downwards.
    return centre_screen_ + glm::vec2{world.x - centre_world_.x, -(world.z - centre_world_.y)} * scale_;
}

namespace {

// Water, the road and the checkpoints.
void paint_course(ImDrawList& draw, ImFont& font, const Minimap& map, const MinimapFrame& frame, float side) {
    for (const MinimapZone& z : map.water) {
        const auto c = corners_of(z);
        draw.AddQuadFilled(im(frame.at(c[0])), im(frame.at(c[1])), im(frame.at(c[2])), im(frame.at(c[3])),
                           IM_COL32(60, 120, 200, 220));
    }
    if (map.road.size() >= 2) {
        std::vector<ImVec2> line;
        for (const glm::vec3& p : map.road) {
            line.push_back(im(frame.at(p)));
        }
        // The wider dark line goes first and shows as an edge on both sides of the lighter one: 9
        // and 5 pixels for a side of 200.
        draw.AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(40, 36, 30, 230),
                         ImDrawFlags_None, std::max(4.0F, side * 0.045F));
        draw.AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(214, 200, 160, 255),
                         ImDrawFlags_None, std::max(2.0F, side * 0.025F));
    }
    const float dot = std::max(5.0F, side * 0.035F);
    // Later checkpoints first, so that the next one lies on top.
    for (std::size_t k = map.checkpoints.size(); k-- > 0;) {
        const glm::vec2 p = frame.at(map.checkpoints[k]);
        const bool next = k == 0;
        const float r = next ? dot * 1.5F : dot;
        draw.AddCircleFilled(im(p), r, next ? IM_COL32(255, 205, 40, 255) : IM_COL32(235, 235, 225, 230), 20);
        draw.AddCircle(im(p), r, IM_COL32(30, 30, 30, 255), 20, 1.5F);
        // Labels go on from `first_number`: with 3, the next checkpoint reads 3 and the one after
        // it 4.
        const std::string n = std::to_string(map.first_number + static_cast<int>(k));
        const float pixels = r * 1.3F;
        const ImVec2 size = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, n.c_str());
        draw.AddText(&font, pixels, ImVec2{p.x - size.x * 0.5F, p.y - size.y * 0.5F},
                     IM_COL32(20, 20, 20, 255), n.c_str());
    }
}

// The vehicle as an arrow along its heading.
void paint_vehicle(ImDrawList& draw, const Minimap& map, const MinimapFrame& frame, float side) {
    const glm::vec2 p = frame.at(map.vehicle);
    // Heading 0 is +Z, up the screen, hence the minus on the cosine. `right` is `ahead` turned a
    // quarter clockwise as seen: (0, -1) gives (1, 0).
    const glm::vec2 ahead{std::sin(map.vehicle_heading), -std::cos(map.vehicle_heading)};
    const glm::vec2 right{-ahead.y, ahead.x};
    const float s = std::max(7.0F, side * 0.06F);
    const glm::vec2 tip = p + ahead * s;
    const glm::vec2 l = p - ahead * s * 0.7F - right * s * 0.65F;
    const glm::vec2 r = p - ahead * s * 0.7F + right * s * 0.65F;
    const glm::vec2 notch = p - ahead * s * 0.35F;
    // The notch makes the arrow's outline concave, so it is filled as two triangles that share the
    // line from tip to notch.
    draw.AddTriangleFilled(im(tip), im(l), im(notch), IM_COL32(230, 40, 30, 255));
    draw.AddTriangleFilled(im(tip), im(notch), im(r), IM_COL32(230, 40, 30, 255));
    draw.AddLine(im(tip), im(l), IM_COL32(255, 255, 255, 255), 1.5F);
    draw.AddLine(im(tip), im(r), IM_COL32(255, 255, 255, 255), 1.5F);
}

}  // namespace

void paint_minimap(ImDrawList& draw, ImFont& font, const Minimap& map, const ScreenRect& rect,
                   MinimapParts parts) {
    const bool vehicle = map.show_vehicle && parts != MinimapParts::kCourse;
    if (parts == MinimapParts::kVehicle && !vehicle) {
        return;
    }
    // Built from the whole map whichever part is drawn, so a shown vehicle shifts the frame even
    // for kCourse. A course painted earlier matches a vehicle painted now only while both calls
    // get the same frame.
    const MinimapFrame frame(map, rect);
    const float side = std::min(rect.size().x, rect.size().y);
    draw.PushClipRect(im(rect.min), im(rect.max), true);
    if (parts != MinimapParts::kVehicle) {
        paint_course(draw, font, map, frame, side);
    }
    if (vehicle) {
        paint_vehicle(draw, map, frame, side);
    }
    draw.PopClipRect();
}

}  // namespace convoy
