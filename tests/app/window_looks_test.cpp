// What a player sees and hears, in a real window under Xvfb: the menus play their march
// (through SDL's disk audio driver, whose file holds what the mixer sent to the device), and
// the on-screen steering wheel turns while a steering key is held.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "game/level/game_controller.h"
#include "layouts/steering_wheel_control.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/window/window.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kChildVariable = "CONVOY_APP_LOOKS_CHILD";
constexpr int kMainMenuScreen = 1;
constexpr int kLevelScreen = 5;

AppOptions window_run(const TempDir& dir, const std::string& prefs) {
    fs::create_directories(dir.path() / "data");
    std::ofstream(dir.path() / "data" / "prefs.json") << prefs;
    AppOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.window_width = 640;
    o.window_height = 360;
    o.window_size_given = true;
    return o;
}

// The 16-bit samples of a file SDL's disk driver wrote.
std::vector<std::int16_t> samples_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> out;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        out.push_back(sample);
    }
    return out;
}

TEST(WindowLooks, TheMainMenuPlaysItsMarchThroughTheAudioDevice) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    const fs::path heard = dir.path() / "heard.raw";
    // The child runs with the dummy driver; this run's device writes to a file instead.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    AppOptions o = window_run(dir, R"({"GDPRPolicy": 1})");
    int menu_frames = 0;
    const testing::RunOutcome r = testing::run(o, [&](WindowControl&, Engine& e) {
        // Two seconds of the menu at its 60 frames a second, past the music's fade-in.
        if (e.screens().current() == kMainMenuScreen && ++menu_frames >= 120) {
            e.request_quit();
        }
    });
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_GE(menu_frames, 120) << "the main menu was not reached";
    const std::vector<std::int16_t> samples = samples_of(heard);
    ASSERT_FALSE(samples.empty()) << "the disk driver wrote nothing to " << heard;
    int loud = 0;
    for (const std::int16_t s : samples) {
        loud += std::abs(s) > 300 ? 1 : 0;
    }
    EXPECT_GT(loud, static_cast<int>(samples.size() / 20)) << "the main menu is silent";
}

// The drawn wheel's turn, clockwise positive, degrees.
float turned(const SceneObject& wheel) {
    const glm::vec3 up = wheel.rotation() * glm::vec3(0.0F, 1.0F, 0.0F);
    return glm::degrees(std::atan2(up.x, up.y));
}

TEST(WindowLooks, TheOnScreenWheelTurnsWhileASteeringKeyIsHeld) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    // The wheel scheme, the player's from the objective's OK on.
    AppOptions o = window_run(dir, R"({"GDPRPolicy": 1, "steercontrol": 1})");
    o.autoplay = AutoplayMode::kIdle;
    o.screenshot = (dir.path() / "level.png").string();
    o.fps = 30.0;
    o.frames = 4000;
    int phase = 0;
    int held_frames = 0;
    float straight = 99.0F;
    float on_right = 0.0F;
    float on_left = 0.0F;
    float let_go = 99.0F;
    const testing::RunOutcome r = testing::run(o, [&](WindowControl& control, Engine& e) {
        SceneObject* wheel = e.find("SteeringWheel");
        auto* gc = e.find_component<GameController>();
        const bool playing = e.screens().current() == kLevelScreen && gc != nullptr &&
                             e.time().time_scale() == 1.0 && wheel != nullptr && wheel->active_in_hierarchy();
        if (!playing) {
            return;
        }
        ++held_frames;
        // Each key is held for twenty frames, then the wheel is read.
        if (phase == 0) {
            straight = turned(*wheel);
            control.push_key("D", true);
            phase = 1;
            held_frames = 0;
        } else if (phase == 1 && held_frames >= 20) {
            on_right = turned(*wheel);
            control.push_key("D", false);
            control.push_key("A", true);
            phase = 2;
            held_frames = 0;
        } else if (phase == 2 && held_frames >= 20) {
            on_left = turned(*wheel);
            control.push_key("A", false);
            phase = 3;
            held_frames = 0;
        } else if (phase == 3 && held_frames >= 20) {
            let_go = turned(*wheel);
            e.request_quit();
        }
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(phase, 3) << "the level with the wheel scheme was not reached";
    EXPECT_NEAR(straight, 0.0F, 1.0F);
    EXPECT_GT(on_right, 30.0F) << "the wheel stood still while D steered right";
    EXPECT_LT(on_left, -30.0F) << "the wheel stood still while A steered left";
    EXPECT_NEAR(let_go, 0.0F, 5.0F) << "the wheel did not come back when the key was let go";
}

}  // namespace
}  // namespace convoy
