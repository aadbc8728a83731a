#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

class PhysicsWorld;

// Makes its object a physical body: the solid colliders on the same object form its shape.
// A dynamic body is moved by the physics world, which writes its pose back to the object
// after every fixed step; moving the object from game code teleports the body. A kinematic
// body is not moved by physics (it follows its object's transform) but still pushes
// dynamic bodies and enters trigger zones.
class RigidBody final : public Component {
public:
    RigidBody() = default;
    // `kilograms` > 0.
    explicit RigidBody(float kilograms);

    // Mass in kilograms.
    [[nodiscard]] float mass() const { return mass_; }
    // Values of 0 or below are refused with a log line.
    void set_mass(float kilograms);
    [[nodiscard]] bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);
    // Linear velocity in world units per second; as of the last fixed step.
    [[nodiscard]] glm::vec3 velocity() const { return velocity_; }
    void set_velocity(glm::vec3 units_per_second);
    // Stops the body: no linear velocity and no spin (for putting it somewhere anew).
    void stop();

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    float mass_ = 1.0F;
    bool kinematic_ = false;
    glm::vec3 velocity_{0.0F};
};

}  // namespace convoy
