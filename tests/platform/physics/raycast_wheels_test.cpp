/*
 * Drives a four-wheeled box on flat ground through the stepped engine and checks how the wheels
 * carry, propel, turn and stop it. Each test builds its own Car, which puts ground, body and
 * wheels into a fresh engine. Tests of motion then step the engine before they read contacts,
 * positions or velocities, because controls act on the body only as the simulation advances.
 * Control values and the in_world state are also read back directly, without a step between.
 */
#include "platform/physics/raycast_wheels.h"

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Four wheels under a 2 x 1 x 4 box.
std::vector<WheelMount> four_wheels() {
    std::vector<WheelMount> w;
    // The loop order fixes the wheel indices: 0 and 1 are the pair at z = 1.5, 2 and 3 the pair at
    // z = -1.5, with negative x first in each. The steering test relies on 0 and 1 being the front
    // pair.
    for (float z : {1.5F, -1.5F}) {
        for (float x : {-0.9F, 0.9F}) {
            WheelMount s;
            s.connection = {x, -0.5F, z};
            s.radius = 0.4F;
            s.suspension_rest_length = 0.3F;
            w.push_back(s);
        }
    }
    return w;
}

struct Car {
    TestEngine t;
    PhysicsWorld* world = nullptr;
    SceneObject* car = nullptr;
    RaycastWheels* wheels = nullptr;
    RigidBody* body = nullptr;
    // The ground is solid unless `trigger_ground`; the world is installed before or after.
    explicit Car(bool trigger_ground = false, bool install_first = true) {
        if (install_first) {
            world = &PhysicsWorld::install(t.engine());
        }
        SceneObject& ground = t->create_object("ground");
        // The box is 1 high, so centring it at -0.5 puts its top at y = 0, the level the height
        // checks measure from.
        ground.set_position({0, -0.5F, 0});
        ground.add_component<BoxCollider>(glm::vec3(200, 1, 200), trigger_ground);
        car = &t->create_object("car");
        // The connections sit at 1.3 - 0.5 = 0.8; less the 0.3 rest length and the 0.4 radius, the
        // wheels start about 0.1 above the ground and settle onto it.
        car->set_position({0, 1.3F, 0});
        car->add_component<BoxCollider>(glm::vec3(2, 1, 4));
        body = &car->add_component<RigidBody>(1200.0F);
        wheels = &car->add_component<RaycastWheels>(four_wheels(), WheelTuning{});
        if (!install_first) {
            // Here the body and wheels exist before there is a world, so they have to be picked up
            // by the later install.
            world = &PhysicsWorld::install(t.engine());
        }
    }
};

class RaycastWheelsInstall : public ::testing::TestWithParam<bool> {};

TEST_P(RaycastWheelsInstall, RestOnTheGroundOnTheirSuspension) {
    Car c(false, GetParam());
    c.t.step_seconds(2.0);
    EXPECT_TRUE(c.wheels->in_world());
    EXPECT_EQ(c.wheels->wheels_in_contact(), 4);
    // Resting on the springs: the body's bottom stays clear of the ground, the wheel
    // centres about a radius above it.
    EXPECT_GT(c.car->position().y - 0.5F, 0.1F);
    EXPECT_NEAR(c.wheels->wheel_position(0).y, 0.4F, 0.1F);
    EXPECT_LT(glm::length(c.body->velocity()), 0.05F);
}

INSTANTIATE_TEST_SUITE_P(WorldBeforeOrAfter, RaycastWheelsInstall, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "world_before_wheels" : "world_after_wheels");
});

TEST(RaycastWheels, EngineForceDrivesAlongPlusZAndSteeringTurnsTowardPlusX) {
    Car c;
    c.t.step_seconds(0.5);
    // Four wheels at 1500 give 6000 on a mass of 1200, nominally 5 m/s², or about 10 m/s after two
    // seconds. The bound of 3 leaves room for losses.
    for (std::size_t i = 0; i < 4; ++i) {
        c.wheels->set_engine_force(i, 1500.0F);
    }
    c.t.step_seconds(2.0);
    EXPECT_GT(c.body->velocity().z, 3.0F);
    EXPECT_NEAR(c.body->velocity().x, 0.0F, 0.05F);
    c.wheels->set_steering(0, 0.4F);
    c.wheels->set_steering(1, 0.4F);
    c.t.step_seconds(1.5);
    EXPECT_GT(c.car->forward().x, 0.2F);
    EXPECT_GT(c.wheels->wheel_spin(0), 1.0F);
}

TEST(RaycastWheels, BrakeStopsTheBody) {
    Car c;
    c.t.step_seconds(0.5);
    c.body->set_velocity({0, 0, 10});
    for (std::size_t i = 0; i < 4; ++i) {
        c.wheels->set_brake(i, 4000.0F);
    }
    c.t.step_seconds(4.0);
    EXPECT_LT(glm::length(c.body->velocity()), 0.1F);
}

TEST(RaycastWheels, RaysPassThroughTriggerZones) {
    Car c(true);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.wheels->wheels_in_contact(), 0);
    EXPECT_LT(c.car->position().y, 0.0F);  // fell through the zone
}

TEST(RaycastWheels, OutOfRangeAndNonFiniteControlsAreIgnored) {
    Car c;
    // The set has four wheels, so index 7 names none: the write is dropped and reading it back
    // gives 0.
    c.wheels->set_engine_force(7, 100.0F);
    c.wheels->set_brake(0, -5.0F);
    c.wheels->set_steering(1, std::nanf(""));
    EXPECT_EQ(c.wheels->engine_force(7), 0.0F);
    EXPECT_EQ(c.wheels->brake(0), 0.0F);
    EXPECT_EQ(c.wheels->steering(1), 0.0F);
}

TEST(RaycastWheels, DisablingTheWheelsOrTheBodyLeavesAPlainBody) {
    Car c;
    c.t.step_seconds(0.5);
    c.wheels->set_enabled(false);
    EXPECT_FALSE(c.wheels->in_world());
    c.t.step_seconds(1.0);
    // Lying flat, the box's centre is at half its height, 0.5. On its springs it rests above 0.6,
    // as the first test requires, so this bound tells the two states apart.
    EXPECT_LT(c.car->position().y, 0.6F);  // the box lies on the ground
    c.wheels->set_enabled(true);
    EXPECT_TRUE(c.wheels->in_world());
    c.body->set_kinematic(true);  // no vehicle on a body that physics does not move
    EXPECT_FALSE(c.wheels->in_world());
    c.body->set_kinematic(false);
    EXPECT_TRUE(c.wheels->in_world());
    c.car->destroy();
    // After the destroy, the car, body and wheels pointers in Car must not be used again; the
    // check looks the object up by name instead.
    c.t.step_frames(2);  // the world lets go of the destroyed set without touching it
    EXPECT_EQ(c.t->find("car"), nullptr);
}

}  // namespace
}  // namespace convoy
