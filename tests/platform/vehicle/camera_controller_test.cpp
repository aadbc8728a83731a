#include "platform/vehicle/camera_controller.h"

#include <memory>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/driving_input.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/driving_camera.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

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
    EXPECT_GT(glm::dot(c.camera->forward(), aim), 0.999F);
}

TEST(CameraController, FollowsSmoothlyRatherThanJumping) {
    Chase c;
    c.t.step_seconds(3.0);
    c.target->parent()->set_position({0, 0, 20});  // the vehicle moves on 20 m at once
    c.t.step_frames(1);
    const float moved = c.camera->position().z - (-c.controller->distance);
    EXPECT_GT(moved, 0.5F);
    EXPECT_LT(moved, 5.0F);
    c.t.step_seconds(3.0);
    EXPECT_NEAR(c.camera->position().z, 20.0F - c.controller->distance, 0.05F);
}

TEST(CameraController, LooksBackWhileTheCameraControlIsHeld) {
    Chase c;
    auto& input = c.t->services().set(std::make_unique<DrivingInput>());
    c.t.step_seconds(3.0);
    input.camera = true;
    c.t.step_frames(1);
    EXPECT_TRUE(c.controller->looking_back());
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
    EXPECT_EQ(c.controller->times_enabled(), 2);
    c.t->time().set_time_scale(0.0);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.camera->position(), glm::vec3(30, 10, 30));
    c.t->time().set_time_scale(1.0);
    c.driving->set_target(nullptr);
    c.t.step_seconds(1.0);
    EXPECT_EQ(c.camera->position(), glm::vec3(30, 10, 30));
    // Without a DrivingCamera target, its own target field is followed.
    c.controller->target = c.target;
    c.t.step_seconds(3.0);
    EXPECT_LT(glm::length(c.camera->position() - glm::vec3(0, c.controller->height, -c.controller->distance)),
              0.05F);
}

}  // namespace
}  // namespace convoy
