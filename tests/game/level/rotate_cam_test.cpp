#include "game/level/rotate_cam.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "level_scene.h"
#include "platform/ui/animation_flags.h"
#include "platform/vehicle/camera_controller.h"

namespace convoy {

namespace {

using testing::LevelScene;

// The intro's screen: vehicle, soldiers, controls, start viewpoint, objective dialog,
// canvas, and the driving camera with its (disabled) controller and rotateCam.
struct Intro : LevelScene {
    SceneObject* camera = nullptr;
    SceneObject* vehicle = nullptr;
    SceneObject* army = nullptr;
    SceneObject* controls = nullptr;
    SceneObject* objective = nullptr;
    AnimationFlags* canvas = nullptr;
    CameraController* controller = nullptr;
    rotateCam* intro = nullptr;
    void build() {
        load([&](Engine& e) {
            vehicle = &e.create_object("truck_root");
            vehicle->set_tag("Vehicle");
            army = &e.create_object("armyMan");
            controls = &e.create_object("controls");
            SceneObject& start = e.create_object("startCam");
            start.set_tag("startCam");
            // Sets the circle's radius: 20 in the ground plane, seen from the vehicle at the
            // origin.
            start.set_position({0, 5, -20});
            objective = &e.create_object("objective");
            objective->set_active(false);
            canvas = &e.create_object("canvas").add_component<AnimationFlags>();
            // The game controller and the intro share one set of flags, so the opening of the
            // objective and its OK button can both be read from canvas.
            gc->canvasAnimator = canvas;
            camera = &e.create_object("camera");
            controller = &camera->add_component<CameraController>();
            // Off while the intro moves the camera; the hand-over enables this component and
            // disables the intro.
            controller->set_enabled(false);
            intro = &camera->add_component<rotateCam>();
            intro->objectiveDialogue = objective;
            intro->canvasAnimator = canvas;
        });
    }
};

TEST(rotateCam, ObjectiveAt6_5sHandOverAndFreezeAt8s) {
    Intro c;
    c.build();
    c.t.step_frames(1);
    EXPECT_FALSE(c.controls->active_self());  // hidden at start
    c.run_until(0.0, 6.45);
    EXPECT_FALSE(c.objective->active_self());
    c.run_until(0.0, 6.55);
    EXPECT_TRUE(c.objective->active_self());
    EXPECT_TRUE(c.canvas->get_bool("isObjectiveDown"));
    EXPECT_FALSE(c.canvas->get_bool("isObjectiveUp"));
    c.run_until(0.0, 7.95);
    EXPECT_FALSE(c.controller->enabled());
    EXPECT_TRUE(c.army->active_self());
    // Steps by frames and not with run_until: scaled time stops at about 8 s, so a later target
    // would never be reached and the helper would give up with a failure.
    c.t.step_seconds(0.1);
    EXPECT_TRUE(c.controller->enabled());
    EXPECT_FALSE(c.intro->enabled());
    EXPECT_FALSE(c.army->active_self());
    EXPECT_TRUE(c.controls->active_self());
    EXPECT_EQ(c.t->time().time_scale(), 0.0);
    // The freeze comes on a whole frame, so the clock may stop up to one frame past 8 s, about
    // 0.017 s at 60 frames a second.
    EXPECT_NEAR(c.now(), 8.0, 0.02);
    // OK on the objective hands the level to the player.
    c.gc->okButtonObjectiveDialogue();
    EXPECT_EQ(c.t->time().time_scale(), 1.0);
    EXPECT_TRUE(c.canvas->get_bool("isObjectiveUp"));
}

TEST(rotateCam, StartsAtTheStartViewpointAndCircles10DegreesPerSecond) {
    Intro c;
    c.build();
    c.t.step_seconds(0.1);  // past the 0.06 s late start
    glm::vec3 a = c.camera->position();
    // Leaves room for the turning already done: 0.1 s at 10 degrees a second is at most 1 degree,
    // about 0.35 units on a radius of 20.
    EXPECT_NEAR(glm::length(a - glm::vec3(0, 5, -20)), 0.0F, 0.5F);
    c.t.step_seconds(3.0);
    glm::vec3 b = c.camera->position();
    // Angle between the two directions in the ground plane, height left out. Both vectors are
    // normalized because acos needs a value from -1 to 1. The result has no sign, so the test does
    // not tell which way the camera turns.
    float turned = glm::degrees(
        std::acos(glm::dot(glm::normalize(glm::vec2(a.x, a.z)), glm::normalize(glm::vec2(b.x, b.z)))));
    EXPECT_NEAR(turned, 30.0F, 0.5F);
    EXPECT_NEAR(glm::length(glm::vec2(b.x, b.z)), 20.0F, 0.01F);  // the same distance from the vehicle
}

TEST(rotateCam, PauseDuringTheIntroHoldsItAndResumingGoesOn) {
    Intro c;
    c.build();
    c.t.step_seconds(3.0);
    c.t.back();  // the back key opens the pause dialog
    EXPECT_EQ(c.t->time().time_scale(), 0.0);
    glm::vec3 held = c.camera->position();
    c.t.step_seconds(20.0);
    EXPECT_FALSE(c.objective->active_self());
    EXPECT_EQ(c.camera->position(), held);
    c.gc->resumeButton();
    double resumed = c.now();
    // 3 s of the intro had run before the pause, which leaves 3.5 s until the objective at 6.5 s;
    // the 20 s spent paused do not count.
    c.run_until(resumed, 3.4);
    EXPECT_FALSE(c.objective->active_self());
    c.run_until(resumed, 3.6);
    EXPECT_TRUE(c.objective->active_self());
}

// The objective's OK at any moment while its dialog is up starts the level: pressed within
// the 1.5 s before the intro's end it ends the intro at once, and the intro's freeze never
// comes; pressed after the freeze it lets time run again.
TEST(rotateCam, OkAtAnyMomentOfTheObjectiveDialogLeavesTheLevelRunning) {
    for (const double after_dialog : {0.02, 0.5, 1.0, 1.45, 1.52, 3.0}) {
        Intro c;
        c.build();
        c.run_until(0.0, 6.5 + std::min(after_dialog, 1.5));
        if (after_dialog > 1.5) {
            c.t.step_seconds(after_dialog - 1.5);  // frozen: real time only
        }
        ASSERT_TRUE(c.objective->active_self()) << after_dialog;
        c.gc->okButtonObjectiveDialogue();
        EXPECT_TRUE(c.controller->enabled()) << after_dialog;
        EXPECT_FALSE(c.intro->enabled()) << after_dialog;
        EXPECT_TRUE(c.controls->active_self()) << after_dialog;
        EXPECT_FALSE(c.army->active_self()) << after_dialog;
        const double at_ok = c.now();
        c.t.step_seconds(3.0);
        EXPECT_EQ(c.t->time().time_scale(), 1.0) << after_dialog;
        EXPECT_NEAR(c.now() - at_ok, 3.0, 0.05) << after_dialog << ": time ran on after the OK";
        EXPECT_FALSE(c.gc->objective_waiting()) << after_dialog;
    }
}

}  // namespace
}  // namespace convoy
