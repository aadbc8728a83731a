/*
 * Checks on-screen driving controls, from button callbacks through to the vehicle's shaped
 * controls. Touch input is added to the keyboard's, and the vehicle finds it without being given a
 * pointer to the panel. Frames matter here: a press shows in the vehicle only after a step, and
 * one-frame flags are cleared by one.
 */
#include "platform/vehicle/touch_driving_controls.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

TEST(TouchDrivingControls, ButtonsDriveThePlayersVehicleTogetherWithTheKeyboard) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("car", VehicleSettings{});
    v.player_controlled = true;
    v.control_layout = ControlLayout::kButtons;
    SceneObject& panel = s.t->create_object("ButtonControls");
    auto& touch = panel.add_component<TouchDrivingControls>();
    SceneObject& gas = panel.create_child("accelButton");
    auto& button = gas.add_component<UiButton>();
    button.bind_pressed([&touch] { touch.gas(true); });
    button.bind_released([&touch] { touch.gas(false); });

    // Both callbacks run before the next frame, so the vehicle sees no throttle. The direct
    // press() below has no release and stays held.
    ASSERT_TRUE(s.t.press("accelButton"));  // pressed and released at once
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 0.0F);
    button.press();
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 1.0F);
    // Keyboard steering adds up with the held button.
    auto& keys = s.t->services().set(std::make_unique<DrivingInput>());
    keys.steer = 1.0F;
    // With buttons, steering swings out at 2.5/s, so full lock takes 0.4 s; one second is ample.
    s.t.step_seconds(1.0);
    EXPECT_EQ(v.controls().throttle, 1.0F);
    EXPECT_EQ(v.controls().steer, 1.0F);
    // A hidden panel lets go of what was held.
    panel.set_active(false);
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 0.0F);
    // The button was not released, yet showing the panel again must not bring the old press back.
    panel.set_active(true);
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 0.0F);
}

TEST(TouchDrivingControls, PressedFlagsLastOneFrameAndValuesStayInRange) {
    DrivingScene s;
    auto& touch = s.t->create_object("controls").add_component<TouchDrivingControls>();
    touch.horn(true);
    EXPECT_TRUE(touch.controls().horn_pressed);
    s.t.step_frames(1);
    EXPECT_FALSE(touch.controls().horn_pressed);
    EXPECT_TRUE(touch.controls().horn);
    touch.set_steer(0.5F);
    touch.right(true);
    // 0.5 from the slider plus 1 from the button is 1.5, limited to 1.
    EXPECT_EQ(touch.controls().steer, 1.0F);
    touch.set_steer(std::nanf(""));
    touch.right(false);
    touch.left(true);
    // The NaN counts as 0: had the earlier 0.5 survived, left would give -0.5.
    EXPECT_EQ(touch.controls().steer, -1.0F);

    DrivingInput a;
    a.throttle = 0.8F;
    a.steer = -0.5F;
    DrivingInput b;
    b.throttle = 0.5F;
    b.steer = std::nanf("");
    b.handbrake = true;
    // Throttle is 0.8 + 0.5 = 1.3, limited to 1; the NaN steer adds nothing, and the handbrake is
    // on if either side has it.
    DrivingInput both = combine(a, b);
    EXPECT_EQ(both.throttle, 1.0F);
    EXPECT_EQ(both.steer, -0.5F);
    EXPECT_TRUE(both.handbrake);
}

}  // namespace
}  // namespace convoy
