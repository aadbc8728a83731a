#pragma once

#include <limits>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class PhysicsWorld;
class RigidBody;

// A ball joint (a hitch) between the RigidBody of its own object and `connected_body`, or
// a fixed point of the world when that is empty. When the force on it exceeds
// `break_force` the physics world breaks it once and reports the force that broke it
// (on_joint_break on the components of the joint's object). A broken joint stays broken.
//
// The fields are read when the joint is first made in the world (the first fixed step
// after it is enabled with both bodies present).
class BreakableJoint final : public Component {
public:
    // The other body; empty: the joint holds its object at a fixed point of the world.
    Ref<RigidBody> connected_body;
    // The joint's pivot in its own object's local coordinates.
    glm::vec3 anchor{0.0F};
    // Newtons; infinity never breaks.
    float break_force = std::numeric_limits<float>::infinity();

    [[nodiscard]] bool broken() const { return broken_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    bool broken_ = false;
};

}  // namespace convoy
