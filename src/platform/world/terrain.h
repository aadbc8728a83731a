#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/component.h"
#include "platform/world/heightfield.h"

namespace convoy {

// What a road is surfaced with; the front end draws each with its own texture and markings.
enum class RoadSurface { kAsphalt, kGravel, kDirt, kPackedSnow };

// How a land looks: its ground colours (linear RGB, 0..1), the sky above it and the haze
// over the distance.
struct WorldLook {
    glm::vec3 ground_low{0.36F, 0.45F, 0.22F};    // at and below the road's height
    glm::vec3 ground_high{0.42F, 0.48F, 0.26F};   // from `high_at` metres up
    glm::vec3 ground_steep{0.45F, 0.42F, 0.38F};  // rock on slopes of 35 degrees and more
    glm::vec3 ground_bare{0.46F, 0.38F, 0.27F};   // worn soil where bare() is high (shoulders, banks)
    float high_at = 12.0F;
    // The ground's fine detail, 0 (none) to 1 (strong).
    float detail = 0.5F;
    glm::vec3 sky_zenith{0.28F, 0.48F, 0.78F};
    glm::vec3 haze{0.74F, 0.8F, 0.86F};  // the horizon and the fog
    // Metres at which the fog hides half of what lies there; the course stays readable
    // to the next checkpoint (some 150 m) below it.
    float fog_half_distance = 420.0F;
    float cloud_cover = 0.4F;  // 0 clear to 1 overcast
};

// The land of a level: its ground as a heightfield (the same one the physics world's
// HeightfieldCollider stands on), its look, and the road ribbon along the course. Read by
// the front end while the object is active; set before it is first drawn and left as it is.
class Terrain final : public Component {
public:
    std::shared_ptr<const Heightfield> heightfield;
    // Per heightfield sample (same order), 0 to 255: how worn or wet the ground is there.
    std::vector<std::uint8_t> bare;
    WorldLook look;
    // The road's centre line in driving order (metres) and its full width; the ground under
    // it is flat at the points' heights.
    std::vector<glm::vec3> road;
    float road_width = 9.0F;
    RoadSurface road_surface = RoadSurface::kAsphalt;
};

}  // namespace convoy
