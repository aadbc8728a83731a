#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/physics/physics_world.h"

namespace convoy {

class Collider;

// After every frame, finds the colliders within `radius` of its object on the layers of
// `mask`, and turns each object tagged "hurdle" among them into a body of mass 1000
// (tagged "Untagged" from then on, so each hurdle is converted once).
class sphereOverLapDetection final : public Component {
public:
    // World units.
    float radius = 20.0F;
    // The colliders found by the last check.
    std::vector<Ref<Collider>> env_colliders;
    // Physics layers the check considers (bit n = layer n).
    std::uint32_t mask = kAllLayers;

    void late_update() override;

private:
    bool warned_no_world_ = false;
    std::vector<Collider*> found_;  // kept between checks, so a check allocates nothing
};

// Mass in kilograms that a hurdle gets when it comes within the watched sphere.
inline constexpr float kHurdleMass = 1000.0F;

}  // namespace convoy
