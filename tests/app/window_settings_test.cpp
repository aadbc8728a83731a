// The settings screen as a player meets it, in a real window under Xvfb: every setting is
// changed with clicks and keys at the drawn places, the game is started again and finds
// them kept; a rebound key drives; a key bound twice is refused; F11 and Alt+Enter switch
// fullscreen, F12 saves a screenshot, and losing the focus pauses a level.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "game/level/game_controller.h"
#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_text.h"
#include "platform/window/window.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::Player;
using testing::TempDir;

constexpr const char* kChildVariable = "CONVOY_APP_SETTINGS_CHILD";
constexpr int kSettingsScreen = 7;
constexpr int kLevelScreen = 5;

// A click at the centre of where the object named `name` is drawn; false when it is not.
bool click(WindowControl& control, const std::string& name) {
    const std::optional<ScreenRect> rect = control.ui_rect_of(name);
    if (!rect) {
        return false;
    }
    const glm::vec2 centre = (rect->min + rect->max) * 0.5F;
    control.push_mouse_button(true, centre);
    control.push_mouse_button(false, centre);
    return true;
}

Player::Step click_step(const std::string& name) {
    return [name](WindowControl& control, Engine&) { return click(control, name); };
}

Player::Step key_step(const std::string& key, bool alt = false) {
    return [key, alt](WindowControl& control, Engine&) {
        return control.push_key(key, true, alt) && control.push_key(key, false, alt);
    };
}

std::string text_of(Engine& engine, const std::string& name) {
    SceneObject* object = engine.find(name);
    UiText* text = object != nullptr ? object->get_component<UiText>() : nullptr;
    return text != nullptr ? text->text : std::string("<none>");
}

AppOptions settings_run(const TempDir& dir, int frames) {
    AppOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.screen = kSettingsScreen;
    o.frames = frames;
    return o;
}

// Consent is answered already, so the start-up screen moves on by itself.
void answer_consent(const TempDir& dir) {
    fs::create_directories(dir.path() / "data");
    std::ofstream(dir.path() / "data" / "prefs.json") << R"({"GDPRPolicy": 1})";
}

TEST(WindowSettings, EverySettingChangedOnTheScreenIsKeptAcrossARestartAndARefusedKeyChangesNothing) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    answer_consent(dir);
    const fs::path pictures = dir.path() / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);

    Player first;
    first.then([](WindowControl& control, Engine& engine) {
        return engine.screens().current() == kSettingsScreen &&
               control.ui_rect_of("MasterVolume5").has_value();
    });
    for (const char* name :
         {"MasterVolume5", "MusicVolumeDown", "EffectsVolume3", "WindowSizeNext", "Vsync", "FrameCapNext",
          "Quality", "ControlSchemeNext", "DeadZoneUp", "Vibration", "Fullscreen"}) {
        first.then(click_step(name));
    }
    std::string refused;
    first.then(click_step("KeysTab"));
    first.then(click_step("Key_throttle_0"));
    first.then(key_step("T"));
    first.then(click_step("Key_horn_0"));
    first.then(key_step("T"));  // bound to the throttle already: refused
    first.then([&](WindowControl&, Engine& engine) {
        refused = text_of(engine, "SettingsStatus");
        return true;
    });
    first.then(key_step("Escape"));  // ends the wait; the screen stays
    first.then(click_step("Clear_look_back"));
    first.then([](WindowControl& control, Engine& engine) {
        EXPECT_EQ(engine.screens().current(), kSettingsScreen) << "Escape while waiting left the screen";
        EXPECT_TRUE(control.fullscreen());
        return true;
    });
    first.then(key_step("Escape"));  // leaves for the main menu
    bool left = false;
    first.then([&](WindowControl&, Engine& engine) {
        left = engine.screens().current() == 1;
        return left;
    });
    AppOptions run1 = settings_run(dir, 900);
    testing::RunOutcome r = testing::run(run1, [&](WindowControl& c, Engine& e) {
        first.play(c, e);
        if (first.done()) {
            e.request_quit();
        }
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(first.done()) << "the player got stuck at step " << first.at();
    EXPECT_TRUE(left);
    EXPECT_EQ(refused, "\"T\" is already bound to Throttle: choose another key");

    // What was kept, as the file holds it.
    std::ifstream file(dir.path() / "config" / "settings.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json kept = nlohmann::json::parse(file);
    EXPECT_DOUBLE_EQ(kept["audio"]["master"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(kept["audio"]["music"].get<double>(), 0.7);
    EXPECT_DOUBLE_EQ(kept["audio"]["effects"].get<double>(), 0.3);
    EXPECT_EQ(kept["window"]["fullscreen"], true);
    // The display under Xvfb is 1280 x 720: no larger size is offered, so the next size
    // after 1280 x 720 goes round to the smallest.
    EXPECT_EQ(kept["window"]["width"], 960);
    EXPECT_EQ(kept["window"]["height"], 540);
    EXPECT_EQ(kept["window"]["vsync"], false);
    EXPECT_EQ(kept["window"]["frame_cap"], 120);
    EXPECT_EQ(kept["graphics"]["quality"], "low");
    EXPECT_DOUBLE_EQ(kept["gamepad"]["dead_zone"].get<double>(), 0.2);
    EXPECT_EQ(kept["gamepad"]["vibration"], false);
    EXPECT_EQ(kept["keys"]["throttle"], nlohmann::json::array({"T", "Up"}));
    EXPECT_EQ(kept["keys"]["horn"], nlohmann::json::array({"H"}));
    EXPECT_EQ(kept["keys"]["look_back"], nlohmann::json::array());
    EXPECT_EQ(kept["pad"]["look_back"], nlohmann::json::array()) << "Clear leaves the row's pad button";
    std::ifstream prefs(dir.path() / "data" / "prefs.json");
    EXPECT_EQ(nlohmann::json::parse(prefs)["steercontrol"], 2);

    // Started again: the window opens fullscreen, the screen shows what was kept and the
    // audio plays at the kept volumes. F11 and Alt+Enter switch fullscreen; F12 saves a
    // screenshot.
    Player second;
    std::vector<std::string> shown;
    std::vector<bool> fullscreen;
    AudioMix mix;
    second.then([&](WindowControl& control, Engine& engine) {
        if (engine.screens().current() != kSettingsScreen || !control.ui_rect_of("MasterVolume5")) {
            return false;
        }
        for (const char* name :
             {"MasterVolumeValue", "MusicVolumeValue", "EffectsVolumeValue", "Fullscreen", "WindowSizeValue",
              "Vsync", "FrameCapValue", "Quality", "ControlSchemeValue", "DeadZoneValue", "Vibration"}) {
            shown.push_back(text_of(engine, name));
        }
        mix = engine.audio().mix();
        fullscreen.push_back(control.fullscreen());
        return true;
    });
    second.then(click_step("KeysTab"));
    second.then([&](WindowControl&, Engine& engine) {
        shown.push_back(text_of(engine, "Key_throttle_0"));
        return true;
    });
    second.then(key_step("F11"));
    second.then([&](WindowControl& control, Engine&) {
        fullscreen.push_back(control.fullscreen());
        return true;
    });
    second.then(key_step("Return", true));
    second.then([&](WindowControl& control, Engine&) {
        fullscreen.push_back(control.fullscreen());
        return true;
    });
    second.then(key_step("F12"));
    second.then([](WindowControl&, Engine&) { return true; });
    r = testing::run(settings_run(dir, 900), [&](WindowControl& c, Engine& e) {
        second.play(c, e);
        if (second.done()) {
            e.request_quit();
        }
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(second.done()) << "the player got stuck at step " << second.at();
    EXPECT_EQ(shown, (std::vector<std::string>{"50%", "70%", "30%", "Fullscreen", "960 x 540", "Off",
                                               "120 fps", "Low", "Tilt", "20%", "Off", "T"}));
    EXPECT_FLOAT_EQ(mix.master, 0.5F);
    EXPECT_FLOAT_EQ(mix.music, 0.7F);
    EXPECT_FLOAT_EQ(mix.effects, 0.3F);
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false, true}));
    std::vector<fs::path> screenshots;
    for (const auto& entry : fs::directory_iterator(pictures)) {
        screenshots.push_back(entry.path());
    }
    ASSERT_EQ(screenshots.size(), 1U);
    EXPECT_EQ(screenshots[0].extension(), ".png");
    EXPECT_EQ(screenshots[0].filename().string().rfind("convoy-", 0), 0U);
}

TEST(WindowSettings, AReboundKeyDrivesAndLosingTheFocusPausesTheLevelWithoutAnAd) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    fs::create_directories(dir.path() / "config");
    // The throttle is on T alone; W is free.
    std::ofstream(dir.path() / "config" / "settings.json") << R"({"keys": {"throttle": ["T"]}})";
    AppOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.autoplay = AutoplayMode::kIdle;  // through the menus and the objective, then hands off
    o.window_width = 640;
    o.window_height = 360;
    o.window_size_given = true;
    // A screenshot run steps a fixed 1/fps per frame, as fast as the renderer draws.
    o.screenshot = (dir.path() / "level.png").string();
    o.fps = 30.0;
    o.frames = 4000;

    Player player;
    float throttle_on_w = -1.0F;
    float throttle_on_t = -1.0F;
    glm::vec3 start{0.0F};
    float driven = 0.0F;
    bool paused = false;
    float heard_master = -1.0F;
    double pause_seen_at = 0.0;
    bool overlay_while_away = false;
    auto vehicle = [](Engine& e) { return e.find_with_tag("Vehicle"); };
    player.then([&](WindowControl&, Engine& e) {
        // The level is the player's once the objective is confirmed and time runs.
        auto* gc = e.find_component<GameController>();
        return e.screens().current() == kLevelScreen && gc != nullptr && e.time().time_scale() == 1.0 &&
               vehicle(e) != nullptr && e.find("controls") != nullptr;
    });
    player.then([&](WindowControl& control, Engine&) {
        return control.push_key("W", true);  // W is no longer bound: it does nothing
    });
    player.then([&](WindowControl& control, Engine& e) {
        throttle_on_w = e.services().find<DrivingInput>()->throttle;
        control.push_key("W", false);
        return control.push_key("T", true);
    });
    player.then([&](WindowControl&, Engine& e) {
        throttle_on_t = e.services().find<DrivingInput>()->throttle;
        start = vehicle(e)->position();
        return true;
    });
    for (int i = 0; i < 20; ++i) {
        player.then([](WindowControl&, Engine&) { return true; });  // T held: driving
    }
    player.then([&](WindowControl& control, Engine& e) {
        driven = glm::length(vehicle(e)->position() - start);
        control.push_key("T", false);
        control.push_focus_lost();
        return true;
    });
    player.then([&](WindowControl&, Engine& e) {
        paused = e.find("PauseDialog") != nullptr && e.find("PauseDialog")->active_in_hierarchy() &&
                 e.time().time_scale() == 0.0;
        heard_master = e.audio().master_volume();
        pause_seen_at = e.time().real_time();
        return true;
    });
    // The pause's interstitial would have come after the splash's second: none may come.
    player.then([&](WindowControl&, Engine& e) {
        overlay_while_away = overlay_while_away || !visible_overlays(e.services()).empty();
        return e.time().real_time() > pause_seen_at + 2.0;
    });
    const testing::RunOutcome r = testing::run(o, [&](WindowControl& c, Engine& e) {
        player.play(c, e);
        if (player.done()) {
            e.request_quit();
        }
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(player.done()) << "the player got stuck at step " << player.at();
    EXPECT_EQ(throttle_on_w, 0.0F);
    EXPECT_EQ(throttle_on_t, 1.0F);
    EXPECT_GT(driven, 1.0F) << "the vehicle did not move on T";
    EXPECT_TRUE(paused);
    EXPECT_EQ(heard_master, 0.0F) << "the pause mutes the level";
    EXPECT_FALSE(overlay_while_away) << "an interstitial shown while the player looked elsewhere";
    // The journal says the pause's break was skipped, and shows no interstitial after it.
    std::ifstream journal(dir.path() / "data" / "ads.jsonl");
    nlohmann::json pause_break;
    bool shown_after = false;
    for (std::string line; std::getline(journal, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.value("event", "") == "break" && e.value("placement", "") == "pause") {
            pause_break = e;
        } else if (!pause_break.is_null() && e.value("event", "") == "show" &&
                   e.value("format", "") == "interstitial") {
            shown_after = true;
        }
    }
    ASSERT_FALSE(pause_break.is_null()) << "no pause break in the journal";
    EXPECT_EQ(pause_break["skipped"], "unfocused");
    EXPECT_TRUE(pause_break["shown"].is_null());
    EXPECT_FALSE(shown_after);
}

}  // namespace
}  // namespace convoy
