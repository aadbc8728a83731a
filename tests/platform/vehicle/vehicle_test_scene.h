#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_body.h"
#include "support/test_engine.h"

namespace convoy::testing {

// A six-wheeled, all-wheel-drive heavy vehicle (the 6x6's proportions and handling).
inline VehicleSettings six_by_six() {
    VehicleSettings s;
    s.mass = 6000.0F;
    s.size = {2.5F, 1.8F, 7.0F};
    s.wheel_count = 6;
    s.wheel_radius = 0.6F;
    s.all_wheel_drive = true;
    s.top_speed = 14.0F;
    s.engine_force = 24000.0F;
    s.brake_force = 36000.0F;
    return s;
}

// A real physics world with gravity and a large flat ground (top face at y = 0).
struct DrivingScene {
    TestEngine t;
    PhysicsWorld& world;
    DrivingScene() : world(PhysicsWorld::install(t.engine())) {
        SceneObject& ground = t->create_object("ground");
        ground.set_position({0.0F, -0.5F, 0.0F});
        ground.add_component<BoxCollider>(glm::vec3(600.0F, 1.0F, 600.0F));
    }
    // A vehicle standing on the ground at `at` (its wheels just touching), facing +Z.
    VehicleBody& vehicle(const std::string& name, const VehicleSettings& settings, glm::vec3 at = {0, 0, 0}) {
        SceneObject& o = t->create_object(name);
        const float lift = settings.size.y * 0.5F + settings.suspension_rest_length + settings.wheel_radius;
        o.set_position(at + glm::vec3(0.0F, lift, 0.0F));
        auto& v = o.add_component<VehicleBody>(settings);
        v.player_controlled = false;
        return v;
    }
};

}  // namespace convoy::testing
