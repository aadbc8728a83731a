/*
 * Checks for each touch control that its button switches it on at the press, and off both at the
 * release and when the button's object is switched off while held.
 */
#include "layouts/touch_control_button.h"

#include <gtest/gtest.h>

#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "support/test_engine.h"

namespace convoy {
namespace {
TEST(TouchControlButton, HoldsItsControlFromPressToReleaseAndLetsGoWhenHidden) {
    using Control = TouchControlButton::Control;
    struct Case {
        Control control;
        // Left and right share one steer value, negative for left and positive for right, so a
        // swapped pair fails here.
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
        // A new engine for each case, so a control left on by one cannot pass for the next one's.
        testing::TestEngine t;
        auto& touch = t->create_object("controls").add_component<TouchDrivingControls>();
        SceneObject& object = t->create_object("button");
        auto& button = object.add_component<UiButton>();
        auto& hold = object.add_component<TouchControlButton>();
        // Both fields are set before the first press, which already has to act on them.
        hold.touch = &touch;
        hold.control = c.control;
        ASSERT_TRUE(button.press());
        // No frame is stepped between a press or release and its check: the control must change
        // within the call itself.
        EXPECT_TRUE(c.held(touch.controls())) << static_cast<int>(c.control);
        ASSERT_TRUE(button.release());
        EXPECT_FALSE(c.held(touch.controls())) << static_cast<int>(c.control);
        ASSERT_TRUE(button.press());
        object.set_active(false);  // the panel goes while the button is held
        EXPECT_FALSE(c.held(touch.controls())) << static_cast<int>(c.control);
    }
}
}  // namespace
}  // namespace convoy
