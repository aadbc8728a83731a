/*
 * Keeps a body's mass, kinematic flag and velocity on the component and passes changes to the
 * physics world. Each setter stores its value first and notifies the world only while the
 * component is active and enabled. Values set earlier therefore wait in the fields until on_enable
 * registers the body.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/physics_world.h"

namespace convoy {

namespace {
// The finite check matters for infinity, which would pass the comparison with 0; NaN fails both.
bool valid_mass(float kilograms) {
    return std::isfinite(kilograms) && kilograms > 0.0F;
}
}  // namespace

// The mass is stored unchecked here; on_enable replaces an invalid one before the world sees the
// body.
RigidBody::RigidBody(float kilograms) : mass_(kilograms) {}

void RigidBody::set_mass(float kilograms) {
    if (!valid_mass(kilograms)) {
        engine().log().write("RigidBody on \"" + object().name() + "\": mass " + std::to_string(kilograms) +
                             " is not above 0; the mass stays " + std::to_string(mass_));
        return;
    }
    mass_ = kilograms;
    if (!is_active_and_enabled()) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->body_changed(*this);
    }
}

void RigidBody::set_kinematic(bool kinematic) {
    // Setting the same kind again returns early, so it neither clears the velocity nor notifies
    // the world.
    if (kinematic_ == kinematic) {
        return;
    }
    kinematic_ = kinematic;
    if (kinematic) {
        // The old velocity is not kept for later: a body switched to kinematic and back has zero
        // here unless a new one is set.
        velocity_ = glm::vec3(0.0F);
    }
    if (!is_active_and_enabled()) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->body_changed(*this);
    }
}

void RigidBody::set_velocity(glm::vec3 units_per_second) {
    velocity_ = units_per_second;
    if (!is_active_and_enabled()) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->set_body_velocity(*this, units_per_second);
    }
}

void RigidBody::stop() {
    velocity_ = glm::vec3(0.0F);
    if (!is_active_and_enabled()) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->stop_body(*this);
    }
}

void RigidBody::on_enable() {
    // This must come before add_body, so that the world is never handed a constructor mass such as
    // 0 or -5; either becomes 1.
    if (!valid_mass(mass_)) {
        engine().log().write("RigidBody on \"" + object().name() + "\": mass " + std::to_string(mass_) +
                             " is not above 0; using 1");
        mass_ = 1.0F;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->add_body(*this);
    }
}

void RigidBody::on_disable() {
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->remove_body(*this);
    }
}

}  // namespace convoy
