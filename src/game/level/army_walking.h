#pragma once

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// Walks its object in a straight line to the object tagged "armyTarget" at 2 units per
// second of scaled time, and stays there.
class ArmyWalking final : public Component {
public:
    // The target point: the object tagged "armyTarget", found at start.
    Ref<SceneObject> armyTarget;

    void start() override;
    void update() override;
};

// Walking speed in world units per second of scaled time.
inline constexpr float kArmyWalkSpeed = 2.0F;

// `from` moved towards `to` by at most `max_distance`, ending exactly on `to`.
[[nodiscard]] glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_distance);

}  // namespace convoy
