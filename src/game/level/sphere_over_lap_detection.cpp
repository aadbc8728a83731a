#include "game/level/sphere_over_lap_detection.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace convoy {

void sphereOverLapDetection::late_update() {
    auto* world = engine().services().find<PhysicsWorld>();
    if (world == nullptr) {
        if (!warned_no_world_) {
            warned_no_world_ = true;
            engine().log().write(
                "sphereOverLapDetection: the screen has no physics world; no hurdle is converted");
        }
        return;
    }
    env_colliders.clear();
    world->overlap_sphere(object().position(), radius, mask, found_);
    for (Collider* c : found_) {
        env_colliders.emplace_back(c);
    }
    // Refs: adding a body rebuilds the hurdle in the world, and a hook may change the scene.
    for (const Ref<Collider>& ref : env_colliders) {
        Collider* c = ref.get();
        if (c == nullptr || !c->object().compare_tag("hurdle")) {
            continue;
        }
        SceneObject& hurdle = c->object();
        if (auto* body = hurdle.get_component<RigidBody>()) {
            // Hurdles are laid out without a body; one that has one gets the mass.
            body->set_mass(kHurdleMass);
        } else {
            hurdle.add_component<RigidBody>(kHurdleMass);
        }
        hurdle.set_tag("Untagged");
    }
}

}  // namespace convoy
