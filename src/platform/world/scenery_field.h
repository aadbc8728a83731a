#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

// The kinds of scenery the front end has models for. Sizes are those of a kind at scale 1.
enum class SceneryKind {
    kPine,         // conifer, 9 m
    kBroadleaf,    // round-crowned tree, 8 m
    kBush,         // 1.5 m
    kRock,         // boulder, 2 m across
    kReeds,        // tufts by the water, 1.2 m
    kTent,         // army tent, 5 x 4 m
    kSandbags,     // a curved wall of sandbags, 4 m
    kFence,        // 6 m of post-and-rail fence
    kBarracks,     // hut with a pitched roof, 12 x 6 m
    kWatchtower,   // on four legs, 8 m
    kWreck,        // a burnt-out truck, 6 m
    kEdgePost,     // a white road-edge post with a reflector, 1 m
    kWarningSign,  // a warning sign on a post, 2 m
    kTapePost,     // a post carrying red and white warning tape, 1 m
    kCactus,       // 3 m
};

// One placed piece of scenery, standing on the ground at `position` (metres), turned by
// `yaw_degrees` about y, scaled evenly by `scale` and tinted by `tint` (1 keeps the kind's
// own colours). `minor` pieces are dropped at low graphics quality.
struct SceneryItem {
    SceneryKind kind = SceneryKind::kRock;
    glm::vec3 position{0.0F};
    float yaw_degrees = 0.0F;
    float scale = 1.0F;
    glm::vec3 tint{1.0F};
    bool minor = false;
};

// Scenery drawn many at a time (instanced) by the front end while the object is active:
// no scene object per piece. Collisions, where a piece needs one, are colliders of their own.
class SceneryField final : public Component {
public:
    std::vector<SceneryItem> items;
};

struct Heightfield;

// Where a kind of scenery meets the ground at scale 1, unturned: the box from `lo` to `hi`
// (x, z, metres) around its position that its trunk, legs, walls or wheels stand on.
struct SceneryFootprint {
    glm::vec2 lo{0.0F};
    glm::vec2 hi{0.0F};
};
[[nodiscard]] SceneryFootprint scenery_footprint(SceneryKind kind);

// The height for a piece of `kind` at (x, z), turned `yaw_degrees` and scaled by `scale`, to
// stand on `ground`: the lowest ground under its footprint (its corners, edges' middles and
// centre), so that on a slope no side of it floats.
[[nodiscard]] float scenery_standing_height(const Heightfield& ground, SceneryKind kind, glm::vec2 at,
                                            float yaw_degrees, float scale);

}  // namespace convoy
