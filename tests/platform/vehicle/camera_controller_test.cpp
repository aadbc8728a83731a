#include "platform/vehicle/camera_controller.h"

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/driving_input.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/driving_camera.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// The pointers refer to objects made in the engine held by `t` and are good only as long as it
// lives.
struct Chase {
    TestEngine t;
    SceneObject* target = nullptr;
    SceneObject* camera = nullptr;
    CameraController* controller = nullptr;
    DrivingCamera* driving = nullptr;
    Chase() {
        SceneObject& vehicle = t->create_object("vehicle");
        vehicle.create_child("body");
        target = &vehicle.create_child("camera target");
        camera = &t->create_object("camera");
        // This start is far from the resting place, so settling needs real movement and holding
        // still can be told from having arrived.
        camera->set_position({30, 10, 30});
        driving = &camera->add_component<DrivingCamera>();
        driving->set_target(target);
        controller = &camera->add_component<CameraController>();
    }
};

TEST(CameraController, SettlesBehindAndAboveTheTargetLookingAtIt) {
    Chase c;
    c.t.step_seconds(3.0);
    glm::vec3 expected{0.0F, c.controller->height, -c.controller->distance};
    EXPECT_LT(glm::length(c.camera->position() - expected), 0.05F);
    glm::vec3 aim = glm::normalize(glm::vec3(0, c.controller->look_height, 0) - c.camera->position());
    // Both vectors have length 1, so the dot product is the cosine of the angle between them;
    // 0.999 allows about 2.6 degrees.
    EXPECT_GT(glm::dot(c.camera->forward(), aim), 0.999F);
}

TEST(CameraController, FollowsSmoothlyRatherThanJumping) {
    Chase c;
    c.t.step_seconds(3.0);
    // The vehicle is moved, not the target itself, which follows as its child.
    c.target->parent()->set_position({0, 0, 20});  // the vehicle moves on 20 m at once
    c.t.step_frames(1);
    // Subtracting the resting z of -distance leaves how far the camera went in one frame. The
    // bounds of 0.5 and 5 out of 20 m rule out both standing still and jumping.
    const float moved = c.camera->position().z - (-c.controller->distance);
    EXPECT_GT(moved, 0.5F);
    EXPECT_LT(moved, 5.0F);
    c.t.step_seconds(3.0);
    EXPECT_NEAR(c.camera->position().z, 20.0F - c.controller->distance, 0.05F);
}

TEST(CameraController, LooksBackWhileTheCameraControlIsHeld) {
    Chase c;
    // The reference is to the input object that the engine's services now hold, so setting its
    // fields later acts on the running scene.
    auto& input = c.t->services().set(std::make_unique<DrivingInput>());
    c.t.step_seconds(3.0);
    input.camera = true;
    c.t.step_frames(1);
    EXPECT_TRUE(c.controller->looking_back());
    // One frame is enough to go from -distance to +distance, so this switch must bypass the
    // smoothing.
    EXPECT_NEAR(c.camera->position().z, c.controller->distance, 0.01F);  // in front, at once
    EXPECT_LT(c.camera->forward().z, 0.0F);
    input.camera = false;
    c.t.step_frames(1);
    EXPECT_FALSE(c.controller->looking_back());
    EXPECT_NEAR(c.camera->position().z, -c.controller->distance, 0.01F);
}

TEST(CameraController, HoldsStillWhileDisabledFrozenOrWithoutTarget) {
    Chase c;
    c.controller->set_enabled(false);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.camera->position(), glm::vec3(30, 10, 30));
    c.controller->set_enabled(true);
    // The count includes the first enabling, when the component was added, and this second one.
    EXPECT_EQ(c.controller->times_enabled(), 2);
    c.t->time().set_time_scale(0.0);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.camera->position(), glm::vec3(30, 10, 30));
    c.t->time().set_time_scale(1.0);
    // The controller's own target has not been set yet, so clearing this one leaves it nothing to
    // follow.
    c.driving->set_target(nullptr);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.camera->position(), glm::vec3(30, 10, 30));
    // Without a DrivingCamera target, its own target field is followed.
    c.controller->target = c.target;
    c.t.step_seconds(3.0);
    EXPECT_LT(glm::length(c.camera->position() - glm::vec3(0, c.controller->height, -c.controller->distance)),
              0.05F);
}

// A wall across the way from the vehicle to where the camera wants to be: behind it for
// the chase view, in front for a look back, and the same for the fitted (framed) view.
struct WallCase {
    const char* name;
    bool look_back;
    bool framed;
    float wall_z;  // the wall's middle; it is 0.5 thick and 20 wide
};

class CameraBehindAWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(CameraBehindAWall, ComesInFrontOfTheWallWithoutJitterAndGoesBackOutSmoothly) {
    const WallCase& w = GetParam();
    Chase c;
    PhysicsWorld::install(c.t.engine());
    if (w.framed) {
        c.controller->framed = {
            {c.target->parent(), glm::vec3{-1.0F, 0.0F, -2.0F}, glm::vec3{1.0F, 2.0F, 2.0F}}};
    }
    c.controller->look_back = w.look_back;
    c.t.step_seconds(3.0);
    const glm::vec3 open_place = c.camera->position();
    const float side = w.wall_z > 0.0F ? 1.0F : -1.0F;  // the wall's side of the vehicle
    ASSERT_GT(open_place.z * side, std::abs(w.wall_z) + 1.0F) << "the wall would not be in the way";

    SceneObject& wall = c.t->create_object("wall");
    wall.set_position({0.0F, 2.0F, w.wall_z});
    wall.add_component<BoxCollider>(glm::vec3{20.0F, 10.0F, 0.5F});
    c.t.step_frames(1);
    const float face = std::abs(w.wall_z) - 0.25F;  // the wall's face towards the vehicle
    EXPECT_LT(c.camera->position().z * side, face) << "the camera stayed behind the wall";
    EXPECT_GT(c.camera->position().z * side, 0.5F) << "the camera came further in than the wall";
    // Standing still, it stays where it is: no jitter frame to frame.
    const glm::vec3 held = c.camera->position();
    for (int frame = 0; frame < 30; ++frame) {
        c.t.step_frames(1);
        EXPECT_LT(glm::length(c.camera->position() - held), 0.01F) << "frame " << frame;
    }
    // The vehicle's middle stays in the picture: within half the 60 degree field of view.
    const glm::vec3 middle = c.target->parent()->position() + glm::vec3{0.0F, 1.0F, 0.0F};
    const glm::vec3 to_vehicle = glm::normalize(middle - c.camera->position());
    EXPECT_GT(glm::dot(c.camera->forward(), to_vehicle), std::cos(glm::radians(30.0F)));

    wall.destroy();
    c.t.step_frames(1);
    const float first_step = glm::length(c.camera->position() - held);
    EXPECT_LT(first_step, 0.5F * glm::length(open_place - held)) << "it popped back out";
    c.t.step_seconds(5.0);
    EXPECT_LT(glm::length(c.camera->position() - open_place), 0.05F);
}

INSTANTIATE_TEST_SUITE_P(Views, CameraBehindAWall,
                         ::testing::Values(WallCase{"Chase", false, false, -4.0F},
                                           WallCase{"LookBack", true, false, 4.0F},
                                           WallCase{"FramedChase", false, true, -3.0F},
                                           WallCase{"FramedLookBack", true, true, 3.0F}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the static world counts: a body (another vehicle, cargo) or a trigger zone in the
// way leaves the camera where it was.
TEST(CameraController, KeepsItsPlaceWhenABodyOrAZoneIsInTheWay) {
    Chase c;
    PhysicsWorld::install(c.t.engine(), PhysicsSettings{1.0 / 60.0, 8, glm::vec3(0.0F)});
    c.t.step_seconds(3.0);
    const glm::vec3 open_place = c.camera->position();
    SceneObject& crate = c.t->create_object("crate");
    crate.set_position({0.0F, 2.0F, -4.0F});
    crate.add_component<BoxCollider>(glm::vec3{20.0F, 10.0F, 0.5F});
    crate.add_component<RigidBody>();
    SceneObject& zone = c.t->create_object("zone");
    zone.set_position({0.0F, 2.0F, -5.0F});
    zone.add_component<BoxCollider>(glm::vec3{20.0F, 10.0F, 0.5F}, true);
    c.t.step_frames(10);
    EXPECT_LT(glm::length(c.camera->position() - open_place), 0.01F);
}

}  // namespace
}  // namespace convoy
