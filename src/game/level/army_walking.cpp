/*
 * Moves an object towards a tagged target by a step scaled with frame time. The target is looked
 * up once in start(), but its position is read on each update, so a moving target is followed.
 */
#include "game/level/army_walking.h"

#include <glm/geometric.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_distance) {
    glm::vec3 gap = to - from;
    float distance = glm::length(gap);
    // A frame of 0.016 s allows a step of 0.032; a gap of 0.02 then ends exactly on the target.
    // The zero test also keeps the division below from dividing by 0.
    if (distance <= max_distance || distance == 0.0F) {
        return to;
    }
    return from + gap / distance * max_distance;
}

void ArmyWalking::start() {
    armyTarget = engine().find_with_tag("armyTarget");
    if (!armyTarget) {
        engine().log().write("ArmyWalking: no active object tagged \"armyTarget\"; \"" + object().name() +
                             "\" stays where it is");
    }
}

void ArmyWalking::update() {
    if (SceneObject* target = armyTarget.get()) {
        auto step = kArmyWalkSpeed * static_cast<float>(engine().time().delta());
        object().set_position(move_towards(object().position(), target->position(), step));
    }
}

}  // namespace convoy
