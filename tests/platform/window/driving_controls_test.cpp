/*
 * Tests how keyboard and gamepad states merge into one DrivingInput. A table of cases covers the
 * analogue values and the handbrake, each combined with an empty previous input. A second test
 * feeds each result back in as the previous input, because a press can only be told from a hold by
 * comparing two frames.
 */
#include "platform/window/driving_controls.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace convoy {
namespace {

// One row of the table: the two device states, then the values expected from them. The text is
// used both in failure messages and for the test's name.
struct Case {
    const char* what;
    KeyboardDriving keys;
    GamepadDriving pad;
    float throttle;
    float brake;
    float steer;
    bool handbrake;
};

class DrivingControls : public ::testing::TestWithParam<Case> {};

TEST_P(DrivingControls, KeyboardAndGamepadAddUpWithinRange) {
    const Case& c = GetParam();
    const DrivingInput in = combine_driving_input(c.keys, c.pad, DrivingInput{}, 7);
    EXPECT_FLOAT_EQ(in.throttle, c.throttle) << c.what;
    EXPECT_FLOAT_EQ(in.brake, c.brake) << c.what;
    EXPECT_NEAR(in.steer, c.steer, 1e-5F) << c.what;
    EXPECT_EQ(in.handbrake, c.handbrake) << c.what;
    EXPECT_EQ(in.frame, 7U);
}

KeyboardDriving keys(bool throttle, bool brake, bool left, bool right, bool handbrake = false) {
    KeyboardDriving k;
    k.throttle = throttle;
    k.brake = brake;
    k.left = left;
    k.right = right;
    k.handbrake = handbrake;
    return k;
}

// Steering comes first here, whereas keys() starts with the throttle: pad(0, 0.5, 0.25) is no
// steering, half throttle and a quarter brake.
GamepadDriving pad(float steer, float throttle, float brake, bool handbrake = false) {
    GamepadDriving g;
    g.steer_axis = steer;
    g.throttle_axis = throttle;
    g.brake_axis = brake;
    g.handbrake = handbrake;
    return g;
}

// Contributions are added and then clamped: a throttle key at 1 plus a trigger at 0.8 gives 1, and
// right key plus full left stick gives 0. The stick rows fit a dead zone of 0.15 with the rest
// stretched to full range, as (0.575 - 0.15) / 0.85 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrivingControls,
    ::testing::Values(
        Case{"nothing held", {}, {}, 0.0F, 0.0F, 0.0F, false},
        Case{"W and D", keys(true, false, false, true), {}, 1.0F, 0.0F, 1.0F, false},
        Case{"S and A", keys(false, true, true, false), {}, 0.0F, 1.0F, -1.0F, false},
        Case{"left and right cancel", keys(false, false, true, true), {}, 0.0F, 0.0F, 0.0F, false},
        Case{"space", keys(false, false, false, false, true), {}, 0.0F, 0.0F, 0.0F, true},
        Case{"half triggers", {}, pad(0.0F, 0.5F, 0.25F), 0.5F, 0.25F, 0.0F, false},
        Case{"stick inside the dead zone", {}, pad(0.1F, 0.0F, 0.0F), 0.0F, 0.0F, 0.0F, false},
        Case{"stick full left", {}, pad(-1.0F, 0.0F, 0.0F), 0.0F, 0.0F, -1.0F, false},
        Case{"stick rescaled past the dead zone", {}, pad(0.575F, 0.0F, 0.0F), 0.0F, 0.0F, 0.5F, false},
        Case{"key and trigger clamp to 1", keys(true, false, false, false), pad(0.0F, 0.8F, 0.0F), 1.0F, 0.0F,
             0.0F, false},
        Case{"key right and stick left", keys(false, false, false, true), pad(-1.0F, 0.0F, 0.0F), 0.0F, 0.0F,
             0.0F, false},
        Case{"out-of-range axes clamp", {}, pad(-4.0F, 9.0F, -2.0F), 1.0F, 0.0F, -1.0F, false},
        Case{"gamepad A", {}, pad(0.0F, 0.0F, 0.0F, true), 0.0F, 0.0F, 0.0F, true}),
    [](const auto& info) { return convoy::testing::case_name(info.param.what); });

// Horn and camera report the frame they go down in, once, however long they are held.
TEST(DrivingControlsEdges, HornAndCameraPressOnlyInTheirFirstFrame) {
    KeyboardDriving k;
    GamepadDriving g;
    DrivingInput in = combine_driving_input(k, g, DrivingInput{}, 1);
    EXPECT_FALSE(in.horn_pressed);
    k.horn = true;
    g.camera = true;
    in = combine_driving_input(k, g, in, 2);
    EXPECT_TRUE(in.horn && in.horn_pressed);
    EXPECT_TRUE(in.camera && in.camera_pressed);
    in = combine_driving_input(k, g, in, 3);
    EXPECT_TRUE(in.horn);
    EXPECT_FALSE(in.horn_pressed);
    EXPECT_FALSE(in.camera_pressed);
    // The horn has to be seen up for a frame before it can count as pressed again, so frame 4
    // separates the presses of frames 2 and 5.
    k.horn = false;
    in = combine_driving_input(k, g, in, 4);
    EXPECT_FALSE(in.horn);
    k.horn = true;
    in = combine_driving_input(k, g, in, 5);
    EXPECT_TRUE(in.horn_pressed);
}

}  // namespace
}  // namespace convoy
