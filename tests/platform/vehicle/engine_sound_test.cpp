/*
 * Checks that engine sound follows what the vehicle does: a load worked out from speed and pedal,
 * and two looping sources whose volumes shift from idle to revving as the load grows. The scene
 * builds a car with both sources, and the tests hold an input, step the simulated time and read
 * the result from the recording audio backend. That backend knows sources by object name, so the
 * names given in the scene and those queried must agree.
 */
#include "platform/vehicle/engine_sound.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/audio.h"
#include "platform/engine/driving_input.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

// Each row gives a band for the load, not an exact value. A full pedal at standstill adds 0.3 to
// 0.4 and full speed without pedal 0.7 to 0.8, while both together reach exactly 1. Excess values
// clamp to 1, and a NaN speed share gives 0 even with the pedal down.
TEST(EngineLoad, GrowsWithSpeedAndPedalAndStaysInRange) {
    struct Case {
        float share;
        float pedal;
        float low;
        float high;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{0.0F, 0.0F, 0.0F, 0.0F}, Case{0.0F, 1.0F, 0.3F, 0.4F}, Case{1.0F, 0.0F, 0.7F, 0.8F},
          Case{1.0F, 1.0F, 1.0F, 1.0F}, Case{-0.5F, 0.0F, 0.3F, 0.4F},  // backing up works the engine too
          Case{5.0F, 9.0F, 1.0F, 1.0F}, Case{nan, 1.0F, 0.0F, 0.0F}}) {
        const float load = engine_load(c.share, c.pedal);
        EXPECT_GE(load, c.low) << c.share << " " << c.pedal;
        EXPECT_LE(load, c.high) << c.share << " " << c.pedal;
    }
}

struct EngineScene : DrivingScene {
    // Members are initialised in declaration order: car must stay above sound, which is added to
    // the car's object.
    VehicleBody& car = vehicle("car", VehicleSettings{});
    EngineSound& sound = car.object().add_component<EngineSound>();
    EngineScene() {
        sound.idle_source = &source("EngineIdle");
        sound.revving_source = &source("EngineRevving");
        // The component was enabled before its sources existed; start it as a layout does.
        sound.set_enabled(false);
        sound.set_enabled(true);
    }
    AudioSource& source(const std::string& name) {
        // The sources are children of the car's object, so deactivating the car reaches them too.
        auto& made = car.object().create_child(name).add_component<AudioSource>();
        made.clip = std::make_shared<const AudioClip>(AudioClip{name, 1.0});
        return made;
    }
    [[nodiscard]] int count(RecordingAudioBackend::Event::Kind kind, const std::string& source) {
        int n = 0;
        for (const auto& e : t.audio().events()) {
            n += e.kind == kind && e.source == source ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] float idle() { return t.audio().source_volume("EngineIdle"); }
    [[nodiscard]] float revving() { return t.audio().source_volume("EngineRevving"); }
};

TEST(EngineSound, IdlesStandingAndRevsUpUnderThrottle) {
    EngineScene s;
    s.t.step_seconds(0.5);
    EXPECT_TRUE(s.sound.idle_source->is_playing());
    EXPECT_TRUE(s.sound.revving_source->loop);
    EXPECT_NEAR(s.idle(), s.sound.idle_volume, 0.05F);
    EXPECT_LT(s.revving(), 0.05F);

    DrivingInput gas;
    gas.throttle = 1.0F;
    s.car.hold_input(gas);
    s.t.step_seconds(4.0);
    EXPECT_GT(s.revving(), 0.6F);
    EXPECT_LT(s.idle(), s.sound.idle_volume * 0.6F);

    s.car.release_input();
    s.t.step_seconds(0.1);
    // A tenth of a second after release the car still has nearly all its speed, so the speed's
    // share keeps the volume above 0.3.
    const float coasting = s.revving();
    EXPECT_LT(coasting, 0.9F);  // the pedal's share drops away at once, smoothly
    EXPECT_GT(coasting, 0.3F);
}

TEST(EngineSound, HoldsWhilePausedAndStopsWithTheVehicle) {
    EngineScene s;
    DrivingInput gas;
    gas.throttle = 1.0F;
    s.car.hold_input(gas);
    s.t.step_seconds(0.3);
    const float before = s.revving();
    // At time scale 0 the steps below pass no game time, so the volume must stay exactly where it
    // was.
    s.t->time().set_time_scale(0.0);
    s.t.step_seconds(1.0);
    EXPECT_FLOAT_EQ(s.revving(), before);
    s.t->time().set_time_scale(1.0);

    using Kind = RecordingAudioBackend::Event::Kind;
    // Still one start: the pause neither stopped nor restarted the loop. Reactivating the car
    // later makes it two.
    EXPECT_EQ(s.count(Kind::kPlay, "EngineIdle"), 1);
    s.car.object().set_active(false);
    s.t.step_frames(1);
    EXPECT_FALSE(s.sound.idle_source->is_playing());
    EXPECT_FALSE(s.sound.revving_source->is_playing());
    EXPECT_GE(s.count(Kind::kStop, "EngineRevving"), 1);
    s.car.object().set_active(true);
    s.t.step_frames(1);
    EXPECT_EQ(s.count(Kind::kPlay, "EngineIdle"), 2);
    EXPECT_TRUE(s.sound.revving_source->is_playing());
}

}  // namespace
}  // namespace convoy
