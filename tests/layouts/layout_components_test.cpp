#include "layouts/layout_components.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// The chase camera stands clear behind and above every vehicle of the content (and the
// cargo truck's trailer), and aims above the roof so the vehicle sits below the middle of
// the picture, in its lower part, with the road ahead in view.
TEST(ChaseSettings, FramesEachVehicleLowInThePictureFromBehindItAndItsTrailer) {
    const struct {
        float length;
        float height;
        float trailer;
    } vehicles[] = {
        {9.0F, 3.2F, 0.0F}, {7.5F, 3.0F, 0.0F}, {4.9F, 1.9F, 0.0F}, {4.0F, 1.9F, 0.0F}, {6.5F, 3.2F, 10.0F}};
    constexpr float kHalfFieldOfView = 30.0F;  // the camera's 60 degrees
    for (const auto& v : vehicles) {
        const ChaseSettings s = chase_settings(v.length, v.height, v.trailer);
        // The target is the roof's centre; behind the rear (and the trailer's), above the roof.
        EXPECT_GT(s.distance, v.length * 0.5F + v.trailer + 3.0F) << v.length;
        EXPECT_GT(s.height, 2.0F) << v.length;
        const float aim = std::atan2(s.height - s.look_height, s.distance);
        const float roof = std::atan2(s.height, s.distance);
        const float below_middle = (roof - aim) * 180.0F / 3.14159265F;
        EXPECT_GT(below_middle, 0.25F * kHalfFieldOfView)
            << v.length << ": the vehicle sits below the middle";
        EXPECT_LT(below_middle, 0.8F * kHalfFieldOfView) << v.length << ": and stays in the picture";
    }
}

// The objective panel as the level screen places it: centred, 760x320, with its text and OK
// button on it.
struct ObjectiveScene {
    AnimationFlags* flags = nullptr;
    SceneObject* panel = nullptr;
    UiRect* panel_rect = nullptr;
    UiRect* button_rect = nullptr;
    ObjectivePanel* slider = nullptr;

    explicit ObjectiveScene(Engine& e) {
        SceneObject& canvas = e.create_object("Canvas");
        flags = &canvas.add_component<AnimationFlags>();
        panel = &e.create_object("ObjectiveDialogue");
        panel_rect =
            &panel->add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F}, glm::vec2{760.0F, 320.0F});
        button_rect =
            &panel->create_child("okButtonObjectiveDialogue")
                 .add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F, 100.0F}, glm::vec2{200.0F, 64.0F});
        panel->set_active(false);
        slider = &canvas.add_component<ObjectivePanel>();
        slider->canvas = flags;
        slider->panel = panel;
    }
    // Where the panel is drawn in a 1280x720 window.
    [[nodiscard]] ScreenRect on_screen() const {
        return ui_screen_rect(panel_rect->anchor, panel_rect->position, panel_rect->size, {1280.0F, 720.0F});
    }
};

// The intro shows the panel with "isObjectiveDown" and stops the game's time: the panel comes
// down from above the screen over 0.4 s of real time, its button with it, and stays; OK
// sets "isObjectiveUp" and it goes back up the same way before it is hidden.
TEST(ObjectivePanel, SlidesDownIntoViewAndUpOutOfViewInRealTimeWhileTimeIsStopped) {
    testing::TestEngine t;
    ObjectiveScene s(t.engine());
    t.step_frames(1);
    t->time().set_time_scale(0.0);
    s.panel->set_active(true);
    s.flags->set_bool("isObjectiveDown", true);
    t.step_frames(1);
    EXPECT_LE(s.on_screen().max.y, 0.0F) << "starts above the screen";
    EXPECT_FLOAT_EQ(s.button_rect->position.y - s.panel_rect->position.y, 100.0F) << "the button rides along";
    float last = s.on_screen().min.y;
    t.step_seconds(0.1);
    EXPECT_GT(s.on_screen().min.y, last);
    EXPECT_LT(s.slider->down(), 1.0F);
    t.step_seconds(0.35);
    EXPECT_FLOAT_EQ(s.slider->down(), 1.0F);
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "in its place after about 0.4 s";
    EXPECT_FLOAT_EQ(s.button_rect->position.y, 100.0F);
    t.step_seconds(2.0);
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "and it stays";

    t->time().set_time_scale(1.0);
    s.flags->set_bool("isObjectiveDown", false);
    s.flags->set_bool("isObjectiveUp", true);
    t.step_seconds(0.2);
    EXPECT_TRUE(s.panel->active_self()) << "still going up";
    EXPECT_LT(s.panel_rect->position.y, 0.0F);
    EXPECT_GT(s.on_screen().max.y, 0.0F);
    t.step_seconds(0.25);
    EXPECT_FALSE(s.panel->active_self()) << "out of view and hidden";
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F) << "back in its place for another show";
}

// A panel shown without a slide stands in its place; with "isObjectiveUp" already set when
// it is shown it is put away at once.
TEST(ObjectivePanel, ShownWithoutASlideStandsInPlaceAndShownWhileUpIsPutAway) {
    testing::TestEngine t;
    ObjectiveScene s(t.engine());
    s.panel->set_active(true);
    t.step_frames(2);
    EXPECT_TRUE(s.panel->active_self());
    EXPECT_FLOAT_EQ(s.panel_rect->position.y, 0.0F);
    s.flags->set_bool("isObjectiveUp", true);
    t.step_seconds(0.5);
    EXPECT_FALSE(s.panel->active_self());
    s.panel->set_active(true);
    t.step_frames(1);
    EXPECT_FALSE(s.panel->active_self());
}

TEST(TouchControlButton, HoldsItsControlFromPressToReleaseAndLetsGoWhenHidden) {
    using Control = TouchControlButton::Control;
    struct Case {
        Control control;
        bool (*held)(const DrivingInput&);
    };
    const Case cases[] = {
        {Control::kGas, [](const DrivingInput& in) { return in.throttle > 0.0F; }},
        {Control::kBrake, [](const DrivingInput& in) { return in.brake > 0.0F; }},
        {Control::kLeft, [](const DrivingInput& in) { return in.steer < 0.0F; }},
        {Control::kRight, [](const DrivingInput& in) { return in.steer > 0.0F; }},
        {Control::kHandbrake, [](const DrivingInput& in) { return in.handbrake; }},
    };
    for (const Case& c : cases) {
        testing::TestEngine t;
        auto& touch = t->create_object("controls").add_component<TouchDrivingControls>();
        SceneObject& object = t->create_object("button");
        auto& button = object.add_component<UiButton>();
        auto& hold = object.add_component<TouchControlButton>();
        hold.touch = &touch;
        hold.control = c.control;
        ASSERT_TRUE(button.press());
        EXPECT_TRUE(c.held(touch.controls())) << static_cast<int>(c.control);
        ASSERT_TRUE(button.release());
        EXPECT_FALSE(c.held(touch.controls())) << static_cast<int>(c.control);
        ASSERT_TRUE(button.press());
        object.set_active(false);  // the panel goes while the button is held
        EXPECT_FALSE(c.held(touch.controls())) << static_cast<int>(c.control);
    }
}

TEST(SteeringWheelControl, SteersByWhereTheWheelIsHeldAndStraightensWhenLetGo) {
    testing::TestEngine t;
    auto& touch = t->create_object("controls").add_component<TouchDrivingControls>();
    SceneObject& wheel = t->create_object("SteeringWheel");
    auto& button = wheel.add_component<UiButton>();
    auto& control = wheel.add_component<SteeringWheelControl>();
    control.touch = &touch;
    auto turned = [&wheel] {  // the drawn wheel's turn, clockwise positive, degrees
        const glm::vec3 up = wheel.rotation() * glm::vec3(0.0F, 1.0F, 0.0F);
        return glm::degrees(std::atan2(up.x, up.y));
    };
    ASSERT_TRUE(button.press());
    button.hold_at({0.4F, 0.9F});
    t.step_frames(1);
    EXPECT_NEAR(control.steer(), 0.5F, 1e-5F);
    EXPECT_NEAR(touch.controls().steer, 0.5F, 1e-5F);
    EXPECT_NEAR(turned(), 60.0F, 0.1F);
    button.hold_at({-3.0F, 0.0F});  // dragged out past the left edge
    t.step_frames(1);
    EXPECT_EQ(touch.controls().steer, -1.0F);
    button.hold_at({std::nanf(""), 0.0F});
    t.step_frames(1);
    EXPECT_EQ(touch.controls().steer, 0.0F);
    button.hold_at({0.8F, 0.0F});
    t.step_frames(1);
    ASSERT_TRUE(button.release());
    t.step_frames(1);
    EXPECT_EQ(touch.controls().steer, 0.0F);
    EXPECT_NEAR(turned(), 0.0F, 0.1F);
    ASSERT_TRUE(button.press());
    button.hold_at({0.8F, 0.0F});
    t.step_frames(1);
    wheel.set_active(false);
    EXPECT_EQ(touch.controls().steer, 0.0F) << "a hidden wheel steers no more";
}

}  // namespace
}  // namespace convoy
