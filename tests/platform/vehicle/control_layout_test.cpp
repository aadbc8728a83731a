/*
 * Checks how a stored number becomes a steering layout and how raw pedals and steering are shaped
 * to suit that layout. A table of cases feeds one parameterised test; each row holds the raw
 * controls, the previous steering value, the elapsed time and the expected result. Time and
 * previous value are inputs because steering moves toward its target at a limited rate. A separate
 * test covers the controls that shaping leaves alone.
 */
#include "platform/vehicle/control_layout.h"

#include <cmath>

#include <gtest/gtest.h>

namespace convoy {
namespace {

TEST(ControlLayout, StoredValuesMapToLayoutsWithTiltForAnyOther) {
    EXPECT_EQ(control_layout_from(0), ControlLayout::kButtons);
    EXPECT_EQ(control_layout_from(1), ControlLayout::kSteeringWheel);
    EXPECT_EQ(control_layout_from(2), ControlLayout::kTilt);
    EXPECT_EQ(control_layout_from(-1), ControlLayout::kTilt);
    EXPECT_EQ(control_layout_from(7), ControlLayout::kTilt);
}

// The fields from layout to seconds are what shape_input() is given; the last three are the values
// expected back. The name becomes the test's name, so it must be unique and made of letters,
// digits and underscores.
struct ShapeCase {
    const char* name;
    ControlLayout layout;
    DrivingInput raw;
    float previous_steer;
    double seconds;
    float throttle;
    float brake;
    float steer;
};

DrivingInput raw(float throttle, float brake, float steer) {
    DrivingInput in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    return in;
}

class ControlLayoutShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ControlLayoutShape, ShapesTheRawControls) {
    const ShapeCase& c = GetParam();
    DrivingInput in = shape_input(c.layout, c.raw, c.previous_steer, c.seconds);
    EXPECT_NEAR(in.throttle, c.throttle, 1e-4F);
    EXPECT_NEAR(in.brake, c.brake, 1e-4F);
    EXPECT_NEAR(in.steer, c.steer, 1e-4F);
}

// Centring from full lock for 0.1 s gives 1 - 4 * 0.1 = 0.6, and the wheel gets to 8 * 0.05 = 0.4.
// The last tilt row fits a dead zone of 0.15: (0.575 - 0.15) / (1 - 0.15) = 0.5, with the sign
// kept. Rows lasting a full second leave the steering time to arrive, so the rate limit does not
// mask the shaping.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ControlLayoutShape,
    ::testing::Values(
        // Buttons: on or off; steering swings out at 2.5/s and back at 4/s.
        ShapeCase{"buttons_half_pedal_is_full", ControlLayout::kButtons, raw(0.4F, 0, 0.3F), 0.0F, 0.1, 1, 0,
                  0.25F},
        ShapeCase{"buttons_light_touch_is_off", ControlLayout::kButtons, raw(0.05F, 0.05F, 0.05F), 0.0F, 0.1,
                  0, 0, 0},
        ShapeCase{"buttons_release_centres_faster", ControlLayout::kButtons, raw(0, 0, 0), 1.0F, 0.1, 0, 0,
                  0.6F},
        // Wheel: analogue, steering follows at 8/s.
        ShapeCase{"wheel_analogue", ControlLayout::kSteeringWheel, raw(0.4F, 0.2F, -0.3F), 0.0F, 1.0, 0.4F,
                  0.2F, -0.3F},
        ShapeCase{"wheel_lags", ControlLayout::kSteeringWheel, raw(0, 0, 1), 0.0F, 0.05, 0, 0, 0.4F},
        // Tilt: auto-throttle unless braking; a dead zone around level.
        ShapeCase{"tilt_auto_throttle", ControlLayout::kTilt, raw(0, 0, 0.1F), 0.0F, 1.0, 1, 0, 0},
        ShapeCase{"tilt_brake_stops_throttle", ControlLayout::kTilt, raw(1, 1, 1), 0.0F, 1.0, 0, 1, 1},
        ShapeCase{"tilt_rescaled_past_dead_zone", ControlLayout::kTilt, raw(0, 0, -0.575F), 0.0F, 1.0, 1, 0,
                  -0.5F},
        // Out-of-range and broken values come back in range.
        ShapeCase{"clamped", ControlLayout::kSteeringWheel, raw(3, -1, std::nanf("")), 0.0F, 1.0, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlLayout, OtherControlsPassThrough) {
    DrivingInput in;
    in.handbrake = true;
    in.horn_pressed = true;
    in.camera = true;
    in.frame = 42;
    DrivingInput out = shape_input(ControlLayout::kButtons, in, 0.0F, 0.016);
    EXPECT_TRUE(out.handbrake);
    EXPECT_TRUE(out.horn_pressed);
    EXPECT_TRUE(out.camera);
    EXPECT_EQ(out.frame, 42U);
}

}  // namespace
}  // namespace convoy
