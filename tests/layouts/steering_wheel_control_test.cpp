/*
 * Checks that the place where the wheel is held becomes a steer value in the shared touch controls
 * and a turn of the drawn wheel, and that an unusable position, a release or hiding the wheel sets
 * the steer back to zero.
 */
#include "layouts/steering_wheel_control.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "support/test_engine.h"

namespace convoy {
namespace {
TEST(SteeringWheelControl, SteersByWhereTheWheelIsHeldAndStraightensWhenLetGo) {
    testing::TestEngine t;
    auto& touch = t->create_object("controls").add_component<TouchDrivingControls>();
    SceneObject& wheel = t->create_object("SteeringWheel");
    auto& button = wheel.add_component<UiButton>();
    auto& control = wheel.add_component<SteeringWheelControl>();
    control.touch = &touch;
    auto turned = [&wheel] {  // the drawn wheel's turn, clockwise positive, degrees
        // A clockwise turn of 60 degrees takes the up vector to about (0.87, 0.5), and atan2(x, y)
        // reads +60 from it.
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
    // NaN compares false with every bound, so clamping alone may let it through; it has to count
    // as straight ahead.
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
    // No frame is stepped after this, so switching the object off must itself clear the steer.
    wheel.set_active(false);
    EXPECT_EQ(touch.controls().steer, 0.0F) << "a hidden wheel steers no more";
}
}  // namespace
}  // namespace convoy
