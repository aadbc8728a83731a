#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/world/heightfield.h"
#include "platform/world/scenery_field.h"
#include "platform/world/terrain.h"

namespace convoy {

struct LevelContent;

// The road's full width and the half-width of its flat bed (road and shoulders), in metres.
inline constexpr float kRoadWidth = 9.0F;
inline constexpr float kRoadBedHalfWidth = 6.5F;
// Height of the bed of sunk water (its zones' ground), in metres below the road.
inline constexpr float kWaterBedDepth = 1.8F;

// The land, road and scenery made for a level from its content (its course and its
// "world": theme, seed, relief, scenery density). The same content always makes the same
// world. The ground is flat at height 0 under the road along the waypoints and under the
// course's zones, ramps, walls, hurdles, start and soldiers, so the course drives as on flat
// ground; it sinks under water zones and rises into the theme's hills elsewhere, up to well
// past the content's ground box so that no edge of the world shows.
struct LevelWorld {
    std::shared_ptr<Heightfield> ground;
    std::vector<std::uint8_t> bare;  // per ground sample, see Terrain::bare
    WorldLook look;
    RoadSurface road_surface = RoadSurface::kAsphalt;
    std::vector<glm::vec3> road;  // the waypoints
    std::vector<SceneryItem> scenery;
};

[[nodiscard]] LevelWorld build_level_world(const LevelContent& level);

// A solid block that a piece of scenery stands in the way with (centre and full edge
// lengths, metres, upright and unturned): tree trunks, rocks, buildings, towers, wrecks,
// cacti. Bushes, reeds, fences, posts and signs are not in the way.
struct ScenerySolid {
    glm::vec3 centre{0.0F};
    glm::vec3 size{1.0F};
};
[[nodiscard]] std::vector<ScenerySolid> scenery_solids(const std::vector<SceneryItem>& scenery);

// Distance (metres, over the ground plane) from `p` to the waypoint path of `road`.
[[nodiscard]] float distance_to_road(const std::vector<glm::vec3>& road, glm::vec2 p);

}  // namespace convoy
