/*
 * Keeps the joint registered with the physics world while enabled; without a world both hooks do
 * nothing.
 */
#include "platform/physics/breakable_joint.h"

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

namespace convoy {

void BreakableJoint::on_enable() {
    // broken_ survives a disable, so enabling again must not re-register the joint.
    if (broken_) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->add_joint(*this);
    }
}

void BreakableJoint::on_disable() {
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->remove_joint(*this);
    }
}

}  // namespace convoy
