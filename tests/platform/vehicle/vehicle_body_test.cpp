/*
 * Drives vehicles over flat ground in a simulated scene and checks speed, steering, braking,
 * reversing, the horn and the repair of bad settings. Most tests set an input with hold_input(),
 * which stays in force until replaced, then step time and read the body or its wheels. The player
 * test instead goes through the input service and the stored layout. Vehicles start facing +Z, so
 * forward progress shows in z and a right turn in x. A last test compares wheel roles read from
 * raw settings with those from sanitized ones.
 */
#include "platform/vehicle/vehicle_body.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/audio.h"
#include "platform/engine/driving_input.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;
using testing::six_by_six;

DrivingInput throttle(float value, float steer = 0.0F) {
    DrivingInput in;
    in.throttle = value;
    in.steer = steer;
    return in;
}
DrivingInput brake(float value) {
    DrivingInput in;
    in.brake = value;
    return in;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct KindCase {
    std::string name;
    VehicleSettings settings;
};

// A light vehicle beside the default truck and the 6x6; fields not set here keep their defaults.
VehicleSettings jeep() {
    VehicleSettings s;
    s.mass = 1200.0F;
    s.size = {1.8F, 1.0F, 3.8F};
    s.wheel_radius = 0.4F;
    s.top_speed = 22.0F;
    s.engine_force = 6000.0F;
    return s;
}

class VehicleKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(VehicleKinds, ReachesTopSpeedOnFlatGroundAndStopsUnderBraking) {
    DrivingScene s;
    const VehicleSettings& settings = GetParam().settings;
    VehicleBody& v = s.vehicle("car", settings);
    s.t.step_seconds(1.0);  // settle on the suspension
    ASSERT_NE(v.wheels(), nullptr);
    EXPECT_EQ(v.wheels()->wheels_in_contact(), settings.wheel_count);
    EXPECT_LT(std::abs(v.forward_speed()), 0.2F);

    v.hold_input(throttle(1.0F));
    // Waits for 95% of top speed first, so a weak engine fails here with its speed printed. For
    // the jeep at 22 m/s that is 20.9 m/s; after three more seconds the speed must lie between
    // 20.9 and 23.1, which also catches overshoot.
    ASSERT_TRUE(s.t.step_until([&] { return v.forward_speed() >= settings.top_speed * 0.95F; }, 30.0))
        << "speed after 30 s: " << v.forward_speed();
    s.t.step_seconds(3.0);
    EXPECT_NEAR(v.forward_speed(), settings.top_speed, settings.top_speed * 0.05F);
    // The body's velocity is the vehicle's: straight ahead along +Z.
    glm::vec3 velocity = v.body()->velocity();
    EXPECT_GT(velocity.z, settings.top_speed * 0.9F);
    EXPECT_LT(std::abs(velocity.x), 0.5F);
    // Metres per second times 3.6 gives km/h. The length of the whole velocity is used, so
    // sideways and vertical motion count too.
    EXPECT_NEAR(v.speed_kmh(), glm::length(velocity) * 3.6F, 0.01F);

    v.hold_input(brake(1.0F));
    ASSERT_TRUE(s.t.step_until([&] { return v.forward_speed() < 0.5F; }, 10.0));
    // The brake must be let go near standstill, because holding it there would put the vehicle
    // into reverse. The two seconds that follow check that it comes to rest with no input.
    v.hold_input(DrivingInput{});
    s.t.step_seconds(2.0);
    EXPECT_LT(glm::length(v.body()->velocity()), 0.2F);
    EXPECT_EQ(v.wheels()->wheels_in_contact(), settings.wheel_count);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, VehicleKinds,
                         ::testing::Values(KindCase{"truck", VehicleSettings{}},
                                           KindCase{"six_by_six", six_by_six()}, KindCase{"jeep", jeep()}),
                         [](const auto& info) { return info.param.name; });

TEST(VehicleBody, SixBySixHasSixWheelsOnThreeAxlesAllDriven) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("6x6", six_by_six());
    ASSERT_EQ(v.wheels()->wheels.size(), 6U);
    v.hold_input(throttle(1.0F, 1.0F));
    s.t.step_frames(10);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_GT(v.wheels()->engine_force(i), 0.0F) << "wheel " << i;
        // Only the front axle steers.
        EXPECT_EQ(v.wheels()->steering(i) > 0.0F, i < 2) << "wheel " << i;
    }
}

TEST(VehicleBody, SteeringRightTurnsTowardPlusX) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("car", VehicleSettings{});
    s.t.step_seconds(0.5);
    v.hold_input(throttle(0.6F, 1.0F));
    s.t.step_seconds(3.0);
    EXPECT_GT(v.object().position().x, 1.0F);
    EXPECT_GT(v.object().forward().x, 0.3F);
}

TEST(VehicleBody, BrakeAtAStandstillBacksUpAndThrottleWhileRollingBackBrakes) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("car", VehicleSettings{});
    s.t.step_seconds(0.5);
    v.hold_input(brake(1.0F));
    s.t.step_seconds(3.0);
    EXPECT_TRUE(v.reversing());
    EXPECT_LT(v.forward_speed(), -2.0F);
    // The speed is negative in reverse, so the limit is a lower bound, with 5% allowed for
    // overshoot.
    EXPECT_GE(v.forward_speed(), -VehicleSettings{}.reverse_speed * 1.05F);
    v.hold_input(throttle(1.0F));
    // One frame is too short to stop the roll, so the vehicle still moves backwards here. The
    // throttle must already have ended reverse and be working as a brake, with no engine force at
    // wheel 2.
    s.t.step_frames(1);
    EXPECT_FALSE(v.reversing());
    EXPECT_GT(v.wheels()->brake(0), 0.0F);
    EXPECT_EQ(v.wheels()->engine_force(2), 0.0F);
}

TEST(VehicleBody, PlayerInputDrivesThroughTheStoredLayout) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("car", VehicleSettings{});
    v.player_controlled = true;
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 0.0F);  // no input service: released
    // The service owns the input, and this reference changes it in place, so the brake set below
    // is seen on the next frame without another call.
    auto& input = s.t->services().set(std::make_unique<DrivingInput>());
    s.t.prefs().set_int("steercontrol", 2);  // tilt: auto-throttle
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 1.0F);
    // Tilt gives full throttle by itself, and braking is what takes it away.
    input.brake = 1.0F;
    s.t.step_frames(1);
    EXPECT_EQ(v.controls().throttle, 0.0F);
    EXPECT_EQ(v.controls().brake, 1.0F);
}

TEST(VehicleBody, HornSoundsOncePerPress) {
    DrivingScene s;
    VehicleBody& v = s.vehicle("car", VehicleSettings{});
    v.object().add_component<AudioSource>();
    v.horn = std::make_shared<const AudioClip>(AudioClip{"horn", 0.8});
    DrivingInput in;
    in.horn = true;
    in.horn_pressed = true;
    v.hold_input(in);
    s.t.step_frames(1);
    // The horn stays held but the press flag is cleared by hand, since hold_input() keeps
    // repeating what it was given. A horn triggered by the held state would play again in the next
    // three frames.
    in.horn_pressed = false;  // still held
    v.hold_input(in);
    s.t.step_frames(3);
    int plays = 0;
    for (const auto& e : s.t.audio().events()) {
        plays += e.clip == "horn" ? 1 : 0;
    }
    EXPECT_EQ(plays, 1);
}

TEST(VehicleBody, BadSettingsAreNamedAndReplaced) {
    DrivingScene s;
    VehicleSettings bad;
    bad.mass = -5.0F;
    bad.wheel_count = 5;
    bad.top_speed = std::nanf("");
    VehicleBody& v = s.vehicle("broken", bad);
    EXPECT_EQ(v.settings.mass, VehicleSettings{}.mass);
    // An odd count goes up to the next even one, 5 to 6, while the bad mass and top speed fall
    // back to their defaults.
    EXPECT_EQ(v.settings.wheel_count, 6);
    EXPECT_EQ(v.settings.top_speed, VehicleSettings{}.top_speed);
    // Searches for a part of a line, so the checks below need not repeat the full message.
    auto logged = [&](const std::string& part) {
        for (const auto& line : s.t.log().lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(logged("VehicleBody on \"broken\": vehicle setting mass = -5 is outside"));
    EXPECT_TRUE(logged("wheel_count = 5 is not an even number from 2 to 8; using 6"));
    EXPECT_TRUE(logged("top_speed = nan"));
    // The physics body must be built from the repaired mass, not from the -5 passed in.
    EXPECT_EQ(v.body()->mass(), VehicleSettings{}.mass);
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

// The wheel roles read from the settings as they stand, bad wheel counts included, agree
// with what sanitize() makes of them.
TEST(VehicleSettingsRoles, AxlesAndWheelRolesFollowTheSanitizedWheelCount) {
    // Covers negative, zero, odd, even and too large counts. With 5, for example, sanitize() makes
    // 6 wheels, so the raw settings must already report 3 axles.
    for (int count : {-3, -2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) {
        for (bool awd : {false, true}) {
            SCOPED_TRACE("wheel_count " + std::to_string(count) + (awd ? " awd" : ""));
            VehicleSettings raw;
            raw.wheel_count = count;
            raw.all_wheel_drive = awd;
            // sanitize() changes its argument, so it works on a copy and raw keeps the bad count
            // for the comparison.
            VehicleSettings clean = raw;
            (void)sanitize(clean);
            EXPECT_EQ(axle_count(raw), clean.wheel_count / 2);
            // With at most 8 wheels the valid indices end at 7, so -1, 8 and 9 test that both
            // forms agree outside the range as well.
            for (int i = -1; i <= 9; ++i) {
                EXPECT_EQ(steered_wheel(raw, i), steered_wheel(clean, i)) << i;
                EXPECT_EQ(driven_wheel(raw, i), driven_wheel(clean, i)) << i;
            }
        }
    }
}

}  // namespace
}  // namespace convoy
