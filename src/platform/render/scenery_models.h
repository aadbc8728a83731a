#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/world/scenery_field.h"

namespace convoy {

struct ColourVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 colour;  // linear RGB, 0..1
};

// Levels of detail of a scenery model: 0 the finest; the coarser ones have fewer sides
// round their columns and fewer faces on their lumps (the trees, bushes, rocks and cacti;
// the other kinds are the same at every level).
inline constexpr std::size_t kSceneryDetails = 3;

// The model of a kind of scenery as triangles (three vertices each), standing on y = 0 with
// its front along +z, at the size scenery_field.h gives, at level of detail `detail`. It is
// made of closed pieces (blocks, columns, lumps, roofs) whose triangles turn clockwise seen
// from outside, less the triangles that lie inside another piece.
[[nodiscard]] std::vector<ColourVertex> scenery_model(SceneryKind kind, std::size_t detail = 0);
// The same with every piece whole.
[[nodiscard]] std::vector<ColourVertex> scenery_model_whole(SceneryKind kind, std::size_t detail = 0);
// How far (metres, at scale 1) the surface of kind's model at `detail` lies off the finest
// one's at most; 0 for the finest.
[[nodiscard]] float scenery_model_error(SceneryKind kind, std::size_t detail);

// Every kind, in enum order.
inline constexpr SceneryKind kSceneryKinds[] = {
    SceneryKind::kPine,        SceneryKind::kBroadleaf,  SceneryKind::kBush,     SceneryKind::kRock,
    SceneryKind::kReeds,       SceneryKind::kTent,       SceneryKind::kSandbags, SceneryKind::kFence,
    SceneryKind::kBarracks,    SceneryKind::kWatchtower, SceneryKind::kWreck,    SceneryKind::kEdgePost,
    SceneryKind::kWarningSign, SceneryKind::kTapePost,   SceneryKind::kCactus};

}  // namespace convoy
