#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scenery_field.h"

namespace convoy {

struct ColourVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 colour;  // linear RGB, 0..1
};

// The model of a kind of scenery as triangles (three vertices each), standing on y = 0 with
// its front along +z, at the size scenery_field.h gives.
[[nodiscard]] std::vector<ColourVertex> scenery_model(SceneryKind kind);

// Every kind, in enum order.
inline constexpr SceneryKind kSceneryKinds[] = {
    SceneryKind::kPine,        SceneryKind::kBroadleaf,  SceneryKind::kBush,     SceneryKind::kRock,
    SceneryKind::kReeds,       SceneryKind::kTent,       SceneryKind::kSandbags, SceneryKind::kFence,
    SceneryKind::kBarracks,    SceneryKind::kWatchtower, SceneryKind::kWreck,    SceneryKind::kEdgePost,
    SceneryKind::kWarningSign, SceneryKind::kTapePost,   SceneryKind::kCactus};

}  // namespace convoy
