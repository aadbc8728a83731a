/*
 * Gives the ground box of a scenery kind and uses it to find the height at which a placed piece
 * should stand. The box is scaled, turned and sampled against the heightfield, and the lowest
 * sample wins.
 */
#include "platform/world/scenery_field.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/world/heightfield.h"

namespace convoy {

SceneryFootprint scenery_footprint(SceneryKind kind) {
    // As the front end's models are built (render/scenery_models.cpp).
    auto square = [](float half) { return SceneryFootprint{{-half, -half}, {half, half}}; };
    switch (kind) {
        case SceneryKind::kPine:
            return square(0.25F);
        case SceneryKind::kBroadleaf:
            return square(0.32F);
        case SceneryKind::kBush:
            return square(0.6F);
        case SceneryKind::kRock:
            return {{-0.8F, -0.7F}, {0.8F, 0.7F}};
        case SceneryKind::kReeds:
            return square(0.45F);
        case SceneryKind::kTent:
            return {{-2.0F, -2.5F}, {2.0F, 2.5F}};
        case SceneryKind::kSandbags:
            // Not centred on the position, so turning this piece also shifts the ground it covers.
            return {{-3.0F, -1.0F}, {3.0F, 0.25F}};
        case SceneryKind::kFence:
            return {{-3.0F, -0.07F}, {3.0F, 0.07F}};
        case SceneryKind::kBarracks:
            return {{-6.0F, -3.0F}, {6.0F, 3.0F}};
        case SceneryKind::kWatchtower:
            return square(1.32F);
        case SceneryKind::kWreck:
            return {{-1.25F, -3.0F}, {1.25F, 3.0F}};
        case SceneryKind::kEdgePost:
        case SceneryKind::kWarningSign:
        case SceneryKind::kTapePost:
            return square(0.07F);
        case SceneryKind::kCactus:
            return square(0.3F);
    }
    // Reached by a value outside the enumerators; the zero box makes scenery_standing_height
    // sample a single point.
    return {};
}

float scenery_standing_height(const Heightfield& ground, SceneryKind kind, glm::vec2 at, float yaw_degrees,
                              float scale) {
    const SceneryFootprint f = scenery_footprint(kind);
    const float yaw = glm::radians(yaw_degrees);
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    // Starting from a real sample, not 0, keeps the result right where the ground lies above zero.
    float lowest = ground.height_at(at.x, at.y);
    // A three by three grid over the footprint: the corners, the edges' middles, the centre.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The index picks low edge, middle or high edge. Sandbags at scale 2 give x of -6, 0
            // and 6, and z of -2, -0.75 and 0.5.
            const float x = scale * (f.lo.x + (f.hi.x - f.lo.x) * 0.5F * static_cast<float>(i));
            const float z = scale * (f.lo.y + (f.hi.y - f.lo.y) * 0.5F * static_cast<float>(j));
            // Turned as the models are drawn: local x goes to (cos, -sin), local z to (sin, cos).
            lowest = std::min(lowest, ground.height_at(at.x + x * c + z * s, at.y - x * s + z * c));
        }
    }
    return lowest;
}

}  // namespace convoy
