#pragma once

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy::testing {

// Lays the level's vehicle, and its trailer as hitched ("cargoTrailer", when it is out), on
// its right side `aside` metres to the side of where it stands, at rest, as a roll-over
// leaves them.
inline void roll_onto_its_side(Engine& e, float aside) {
    SceneObject& vehicle = *e.find_with_tag("Vehicle");
    const glm::quat before = vehicle.rotation();
    const glm::vec3 at = vehicle.position();
    SceneObject* trailer = e.find("cargoTrailer");
    glm::vec3 trailer_offset{0.0F};
    glm::quat trailer_turn{1.0F, 0.0F, 0.0F, 0.0F};
    if (trailer != nullptr) {
        trailer_offset = glm::inverse(before) * (trailer->position() - at);
        trailer_turn = glm::inverse(before) * trailer->rotation();
    }
    const VehicleSettings& s = vehicle.get_component<VehicleBody>()->settings;
    const glm::quat rolled = before * glm::angleAxis(glm::radians(90.0F), glm::vec3(0.0F, 0.0F, 1.0F));
    const glm::vec3 moved = glm::vec3(at.x, 0.0F, at.z) + (before * glm::vec3(1.0F, 0.0F, 0.0F)) * aside +
                            glm::vec3(0.0F, s.size.x * 0.5F + 0.05F, 0.0F);
    vehicle.set_rotation(rolled);
    vehicle.set_position(moved);
    vehicle.get_component<RigidBody>()->stop();
    if (trailer != nullptr) {
        trailer->set_rotation(rolled * trailer_turn);
        trailer->set_position(moved + rolled * trailer_offset);
        trailer->get_component<RigidBody>()->stop();
    }
}

// Height of the object's own up axis: 1 upright, 0 on its side.
inline float upness(const SceneObject& o) {
    return (o.rotation() * glm::vec3(0.0F, 1.0F, 0.0F)).y;
}

}  // namespace convoy::testing
