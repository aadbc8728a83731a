/*
 * Registers colliders with the physics world as they are enabled and disabled, and describes their
 * shapes to it.
 */
#include "platform/physics/collider.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/physics_world.h"

namespace convoy {

int Collider::layer() const {
    return object().layer();
}

void Collider::apply_changes() {
    // A disabled collider needs no refresh: on_enable() registers it with its current fields.
    if (!is_active_and_enabled()) {
        return;
    }
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->collider_changed(*this);
    }
}

void Collider::on_enable() {
    // Without a world nothing is registered here; PhysicsWorld::install() later adds the colliders
    // already enabled.
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->add_collider(*this);
    }
}

void Collider::on_disable() {
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->remove_collider(*this);
    }
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::kBox;
    // Only the field matching `kind` is filled; radius keeps its default.
    s.size = size;
    return s;
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::kSphere;
    s.radius = radius;
    return s;
}

}  // namespace convoy
