#include "platform/vehicle/trailer.h"

#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/waypoint_container.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

// The cargo watcher's stand-in on the joint's object: counts the breaks it hears of.
class JointWatcher final : public Component {
public:
    int breaks = 0;
    float force = 0.0F;
    void on_joint_break(float newtons) override {
        ++breaks;
        force = newtons;
    }
};

struct Rig {
    DrivingScene s;
    VehicleBody* tractor = nullptr;
    VehicleBody* trailer = nullptr;
    BreakableJoint* joint = nullptr;
    JointWatcher* watcher = nullptr;
    explicit Rig(float break_force) {
        tractor = &s.vehicle("truck", VehicleSettings{}, {0, 0, 10});
        trailer = &s.vehicle("cargo", cargo_trailer_settings(), {0, 0, -10});
        joint = &hitch_trailer(*trailer, *tractor, break_force);
        watcher = &trailer->object().add_component<JointWatcher>();
        s.t.step_seconds(1.0);
    }
    // Distance from the tractor's back to the trailer's front, world units.
    [[nodiscard]] float gap() const {
        glm::vec3 back =
            tractor->object().position() - tractor->object().forward() * (tractor->settings.size.z * 0.5F);
        glm::vec3 front =
            trailer->object().position() + trailer->object().forward() * (trailer->settings.size.z * 0.5F);
        return glm::length(back - front);
    }
    void drive(float throttle, float steer) {
        DrivingInput in;
        in.throttle = throttle;
        in.steer = steer;
        tractor->hold_input(in);
    }
};

TEST(Trailer, StandsBehindTheTractorAndFollowsItOnTheHitch) {
    Rig r(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(r.gap(), kHitchGap, 0.1F);
    EXPECT_EQ(r.trailer->wheels()->wheels_in_contact(), 4);
    EXPECT_FALSE(r.trailer->player_controlled);
    r.drive(0.6F, 0.0F);
    r.s.t.step_seconds(6.0);
    r.drive(0.3F, 0.6F);
    r.s.t.step_seconds(5.0);
    // Round the corner at speed, the turntable lined up with the tractor.
    EXPECT_GT(r.trailer->forward_speed(), 6.0F);
    EXPECT_GT(r.trailer->wheels()->steering(0), 0.1F);
    EXPECT_EQ(r.trailer->wheels()->steering(2), 0.0F);
    EXPECT_NEAR(r.gap(), kHitchGap, 0.3F);
    EXPECT_FALSE(r.joint->broken());
    EXPECT_EQ(r.watcher->breaks, 0);
}

TEST(Trailer, ALowBreakForceTearsOffInAHardTurnAndTheWatcherHearsItOnce) {
    Rig r(4000.0F);
    // Gentle acceleration on a straight keeps it on.
    r.drive(0.5F, 0.0F);
    ASSERT_TRUE(r.s.t.step_until([&] { return r.tractor->forward_speed() > 12.0F; }, 20.0));
    EXPECT_FALSE(r.joint->broken());
    // Full lock at speed tears it off.
    r.drive(1.0F, 1.0F);
    ASSERT_TRUE(r.s.t.step_until([&] { return r.joint->broken(); }, 5.0));
    EXPECT_EQ(r.watcher->breaks, 1);
    EXPECT_GE(r.watcher->force, 4000.0F);
    // It stays broken: the trailer falls behind, and no second break is reported.
    r.drive(1.0F, 0.0F);
    r.s.t.step_seconds(4.0);
    EXPECT_GT(r.gap(), 5.0F);
    EXPECT_EQ(r.watcher->breaks, 1);
}

// As a layout has it: the trailer a child of the (inactive) tractor, which the level setup
// moves to its start point and then activates.
TEST(TrailerHitch, HitchesBehindTheTractorWhereverTheLevelPutsIt) {
    DrivingScene s;
    SceneObject& truck = s.t->create_object("truck");
    truck.set_active(false);
    truck.create_child("body");
    truck.create_child("camera target");
    auto& tractor = truck.add_component<VehicleBody>(VehicleSettings{});
    tractor.player_controlled = false;
    SceneObject& cargo = truck.create_child("cargo");
    cargo.add_component<VehicleBody>(cargo_trailer_settings());
    auto& hitch = cargo.add_component<TrailerHitch>();
    hitch.tractor = &tractor;
    hitch.break_force = 4000.0F;
    auto& watcher = cargo.add_component<JointWatcher>();

    truck.set_position({40, 1.5F, -20});
    truck.set_rotation(glm::angleAxis(glm::radians(90.0F), glm::vec3(0, 1, 0)));  // facing +X
    truck.set_active(true);
    s.t.step_seconds(1.0);
    ASSERT_NE(hitch.joint(), nullptr);
    EXPECT_EQ(truck.child(1)->name(), "camera target");
    const glm::vec3 behind = truck.position() - truck.forward() * (4.5F * 0.5F + kHitchGap + 5.0F * 0.5F);
    EXPECT_LT(glm::length(glm::vec2(cargo.position().x - behind.x, cargo.position().z - behind.z)), 0.3F);
    EXPECT_EQ(cargo.get_component<VehicleBody>()->wheels()->wheels_in_contact(), 4);
    EXPECT_FALSE(hitch.joint()->broken());
    // Towed along, and still torn off by a hard turn.
    DrivingInput in;
    in.throttle = 0.5F;
    tractor.hold_input(in);
    ASSERT_TRUE(s.t.step_until([&] { return tractor.forward_speed() > 12.0F; }, 20.0));
    EXPECT_GT(cargo.get_component<VehicleBody>()->forward_speed(), 11.0F);
    in.throttle = 1.0F;
    in.steer = 1.0F;
    tractor.hold_input(in);
    ASSERT_TRUE(s.t.step_until([&] { return hitch.joint()->broken(); }, 5.0));
    s.t.step_seconds(1.0);
    EXPECT_EQ(watcher.breaks, 1);
}

TEST(TrailerHitch, WithoutATractorItSaysSoAndHitchesNothing) {
    DrivingScene s;
    VehicleBody& cargo = s.vehicle("cargo", cargo_trailer_settings());
    auto& hitch = cargo.object().add_component<TrailerHitch>();
    s.t.step_frames(2);
    EXPECT_EQ(hitch.joint(), nullptr);
    EXPECT_TRUE(s.t.log().contains("TrailerHitch on \"cargo\": no tractor to hitch to; nothing hitched"));
}

// A heavy cargo truck and trailer of the content's kind, driven by the computer driver
// round U-turns: the hitch of a level's break force holds through ordinary driving.
TEST(Trailer, AComputerDrivenCargoTruckKeepsAHeavyTrailerRoundHairpins) {
    DrivingScene s;
    VehicleSettings cab;
    cab.mass = 7500.0F;
    cab.size = {2.5F, 3.2F, 6.5F};
    cab.wheel_radius = 0.55F;
    cab.top_speed = 20.0F;
    cab.engine_force = 26000.0F;
    cab.brake_force = 50000.0F;
    cab.max_steer_degrees = 30.0F;
    VehicleSettings load = cargo_trailer_settings();
    load.mass = 5000.0F;
    load.size = {2.5F, 3.0F, 10.0F};
    load.wheel_radius = 0.55F;
    VehicleBody& truck = s.vehicle("truck", cab, {0, 0, 3});
    VehicleBody& cargo = s.vehicle("cargo", load, {0, 0, -20});
    BreakableJoint& joint = hitch_trailer(cargo, truck, 120000.0F);
    SceneObject& container = s.t->create_object("Waypoints Container");
    for (glm::vec3 p : {glm::vec3{0, 0, 50}, {18, 0, 68}, {36, 0, 50}, {36, 0, 0}, {18, 0, -18}, {0, 0, 0}}) {
        container.create_child("waypoint").set_position(p);
    }
    auto& driver = truck.object().add_component<ComputerDriver>();
    driver.set_waypoints(&container.add_component<WaypointContainer>());
    ASSERT_TRUE(s.t.step_until([&] { return driver.waypoints_reached() >= 12; }, 120.0))
        << "reached " << driver.waypoints_reached();
    EXPECT_FALSE(joint.broken());
    EXPECT_GT((cargo.object().rotation() * glm::vec3(0, 1, 0)).y, 0.9F);
}

}  // namespace
}  // namespace convoy
