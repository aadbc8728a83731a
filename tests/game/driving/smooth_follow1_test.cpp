/*
 * Runs the follow camera at fixed frame lengths and compares where it ends up with values worked
 * out by hand. Rig supplies a camera and a car, and the test decides whether the car becomes the
 * target. Headings are compared through delta_angle(), which gives a signed difference that holds
 * across the step from 360 to 0.
 */
#include "game/driving/smooth_follow1.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

const glm::vec3 kUp{0.0F, 1.0F, 0.0F};

glm::quat heading(float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp);
}
// Reads back the angle that heading() sets; forward's y is left out, so the camera's pitch has no
// effect.
float heading_of(const SceneObject& o) {
    return heading_degrees(o.forward().x, o.forward().z);
}

// The pointers refer to objects in the engine held by t, so they must not outlive the Rig. The car
// stands off the origin and turned by 40 degrees, which keeps default values from passing as
// results.
struct Rig {
    explicit Rig(double step = 1.0 / 60.0) : t(step) {
        camera = &t->create_object("camera");
        follow = &camera->add_component<SmoothFollow1>();
        car = &t->create_object("car");
        car->set_position({30.0F, 2.0F, -10.0F});
        car->set_rotation(heading(40.0F));
    }
    testing::TestEngine t;
    SceneObject* camera = nullptr;
    SmoothFollow1* follow = nullptr;
    SceneObject* car = nullptr;
};

TEST(SmoothFollow1, SettlesAtTheSteadyHeadingOffsetAheadOfTheTarget) {
    for (double fps : {30.0, 60.0, 120.0}) {
        Rig r(1.0 / fps);
        r.follow->target = r.car;
        r.t.step_seconds(20.0);
        const double dt = 1.0 / fps;
        // A frame first orbits by 20 · dt degrees, then closes 3 · dt of the gap. The offset x is
        // steady when x = (x + 20 · dt)(1 - 3 · dt), which gives 6.0 degrees at 30 fps, 6.33 at 60
        // and 6.5 at 120.
        const double expected = 20.0 * (1.0 - 3.0 * dt) / 3.0;
        EXPECT_NEAR(delta_angle(40.0F, heading_of(*r.camera)), expected, 0.05) << fps << " fps";
        // Height settles at the wanted height and the camera keeps the set distance.
        EXPECT_NEAR(r.camera->position().y, 7.0F, 1e-3);
        glm::vec3 flat = r.camera->position() - r.car->position();
        // The distance of 15 is horizontal, so the camera's 5 units of height above the car are
        // removed first.
        flat.y = 0.0F;
        EXPECT_NEAR(glm::length(flat), 15.0F, 1e-3);
    }
    EXPECT_NEAR(20.0 * (1.0 - 3.0 / 60.0) / 3.0, 6.33, 0.01);
}

TEST(SmoothFollow1, WithoutATargetItOnlyOrbitsTheOriginAndKeepsSwitchesPending) {
    Rig r;
    r.camera->set_position({10.0F, 3.0F, 0.0F});
    r.follow->cameraSwitchView = {r.car};
    r.follow->CamBtn();
    r.t.step_seconds(4.5);  // 90 degrees
    glm::vec3 p = r.camera->position();
    EXPECT_NEAR(p.x, 0.0F, 1e-3);
    EXPECT_NEAR(p.z, -10.0F, 1e-3);
    EXPECT_NEAR(p.y, 3.0F, 1e-4);
    EXPECT_TRUE(r.follow->cameraSwitch);
    EXPECT_EQ(r.follow->view_index(), 0);
}

TEST(SmoothFollow1, SwitchesFollowViewPointsOneTwoZero) {
    Rig r;
    SceneObject* views[3] = {&r.t->create_object("v0"), &r.t->create_object("v1"), &r.t->create_object("v2")};
    r.follow->target = r.car;
    for (SceneObject* v : views) {
        r.follow->cameraSwitchView.emplace_back(v);
    }
    // The index starts at 0 and advances before a view is taken, so the first press gives v1 and
    // the fourth has wrapped round to v1 again.
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        r.follow->CamBtn();
        r.t.step_frames(1);
        order.push_back(r.follow->target->name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"v1", "v2", "v0", "v1"}));
}

TEST(SmoothFollow1, AnEmptyViewListDropsTheSwitchAndKeepsTheTarget) {
    Rig r;
    r.follow->target = r.car;
    r.follow->CamBtn();
    r.t.step_frames(1);
    EXPECT_FALSE(r.follow->cameraSwitch);
    EXPECT_EQ(r.follow->target.get(), r.car);
}

TEST(SmoothFollow1, TurnsTheShortWayRound) {
    EXPECT_FLOAT_EQ(delta_angle(0.0F, 350.0F), -10.0F);
    EXPECT_FLOAT_EQ(delta_angle(350.0F, 10.0F), 20.0F);
    EXPECT_FLOAT_EQ(delta_angle(90.0F, 90.0F), 0.0F);
    Rig r;
    r.car->set_rotation(heading(0.0F));
    r.follow->target = r.car;
    r.t.step_seconds(10.0);
    float before = heading_of(*r.camera);
    r.car->set_rotation(heading(350.0F));
    // The camera rests near 6.33. One frame orbits it to 6.67, then closes 5% of the 16.67 degrees
    // down to -10, leaving about 5.83.
    r.t.step_frames(1);
    // It moved towards 350 through 0 (down), not up through 180.
    EXPECT_LT(delta_angle(before, heading_of(*r.camera)), 0.0F);
}

TEST(SmoothFollow1, ALongFrameReachesTheWantedHeightAndHeadingAtOnce) {
    // At 1/3 s the share 3 · dt is 1, so the heading gap closes completely and no orbit offset
    // remains.
    Rig r(1.0 / 3.0);
    r.camera->set_position({0.0F, 50.0F, 0.0F});
    r.follow->target = r.car;
    r.t.step_frames(1);
    EXPECT_NEAR(r.camera->position().y, 7.0F, 1e-4);
    EXPECT_NEAR(heading_of(*r.camera), 40.0F, 1e-2);
}

TEST(SmoothFollow1, StandsStillWhileTimeIsFrozen) {
    Rig r;
    r.follow->target = r.car;
    r.t.step_seconds(5.0);
    glm::vec3 before = r.camera->position();
    r.t->time().set_time_scale(0.0);
    r.t.step_seconds(3.0);
    glm::vec3 after = r.camera->position();
    EXPECT_NEAR(glm::length(after - before), 0.0F, 1e-4);
}

}  // namespace
}  // namespace convoy
