#include "app/replay.h"

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "layouts/game_services.h"
#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::headless;
using testing::object_at;
using testing::read_scene;
using testing::run;
using testing::TempDir;

TEST(AppOptions, PressesParseAsNameAtSeconds) {
    ASSERT_TRUE(parse_timed_press("PlayClicked@6.5"));
    EXPECT_EQ(parse_timed_press("PlayClicked@6.5")->name, "PlayClicked");
    EXPECT_DOUBLE_EQ(parse_timed_press("PlayClicked@6.5")->at, 6.5);
    // The name ends at the last @, so this is a@b at 2 seconds.
    EXPECT_EQ(parse_timed_press("a@b@2")->name, "a@b");
    // In turn: no separator, an empty name, an empty time, a negative time, a time that is no
    // number, and text after the number.
    for (const char* bad : {"Play", "@3", "Play@", "Play@-1", "Play@x", "Play@3s"}) {
        EXPECT_FALSE(parse_timed_press(bad)) << bad;
    }
}

TEST(Replay, PressesAndBackKeysWalkTheMenusToALevelAndTheDumpsShowWhatTheScreensLeft) {
    TempDir dir;
    AppOptions o = headless(dir);
    // Networks that never fill: no full-screen ad comes between the presses (under one they
    // would reach nothing, as a player's do not).
    const std::filesystem::path config = dir.path() / "no_fill.json";
    std::ofstream(config)
        << R"({"simulation": {"admob": {"fill": 0}, "unity": {"fill": 0}, )"
        << R"("applovin": {"fill": 0}, "chartboost": {"fill": 0}, "adcolony": {"fill": 0}}})";
    o.config_file = config.string();
    // First run: consent, the back key twice on the main menu (exit dialog shown, then
    // hidden), play, challenge, and a locked slot on the level selection.
    o.presses = {{"GDPRAgree", 1.0},
                 {"PlayClicked", 6.5},
                 {"challengeMode", 7.5},
                 {"Level3", 8.5},
                 {"NoSuchButton", 8.6}};
    o.backs = {5.0, 5.5};
    o.frames = 600;
    o.dump_scene = (dir.path() / "menus.json").string();
    testing::RunOutcome first = run(o);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.summary["result"], "frames");
    EXPECT_EQ(first.summary["screen"], 3);
    nlohmann::json menus = read_scene(o.dump_scene);
    EXPECT_EQ(menus["screen"], 3);
    EXPECT_TRUE(object_at(menus, "LockDialog")["active"].get<bool>());
    EXPECT_FALSE(object_at(menus, "Level1/Lock0")["active"].get<bool>());
    EXPECT_TRUE(object_at(menus, "Level3/Lock2")["active"].get<bool>());
    EXPECT_EQ(object_at(menus, "Level3/Lock2")["text"], "locked");
    // The ad layer and its dialogs survived the loads; the consent dialog was answered.
    EXPECT_TRUE(object_at(menus, "Adsmanager")["persistent"].get<bool>());
    EXPECT_FALSE(object_at(menus, "Adsmanager/GDPRDialoge")["active"].get<bool>());
    std::ifstream log(dir.path() / "log.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("replay: no active object named \"NoSuchButton\""), std::string::npos);

    // Second run: consent is settled, so the start-up screen moves on by itself.
    o.presses = {{"PlayClicked", 6.0},
                 {"challengeMode", 7.0},
                 {"Level1", 8.0},
                 {"selectNextButton", 8.5},
                 {"Play", 9.5}};
    o.backs.clear();
    o.frames = 720;
    o.dump_scene = (dir.path() / "level.json").string();
    testing::RunOutcome second = run(o);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.summary["screen"], 5);
    EXPECT_EQ(second.summary["level"], 1);
    nlohmann::json level = read_scene(o.dump_scene);
    EXPECT_TRUE(object_at(level, "GameController")["active"].get<bool>());
    EXPECT_FALSE(object_at(level, "LevelCompleteDialog")["active"].get<bool>());
    EXPECT_FALSE(object_at(level, "LevelFailDialog")["active"].get<bool>());
    EXPECT_TRUE(object_at(level, "LevelManager/Level1")["active"].get<bool>());
    EXPECT_FALSE(object_at(level, "LevelManager/Level2")["active"].get<bool>());
    EXPECT_TRUE(object_at(level, "truck_root")["active"].get<bool>());
    EXPECT_EQ(object_at(level, "truck_root")["tag"], "Vehicle");
    EXPECT_EQ(level["TimeScale"], 1.0);
    EXPECT_EQ(level["master_volume"], 1.0);
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

// The level selection asks for an interstitial on arrival. While it covers the screen the
// replay's presses and back keys reach nothing (as the window's do not), each with a log
// line; once the ad has been closed they act again.
TEST(Replay, PressesAndBackKeysUnderAFullScreenAdAreSkipped) {
    testing::TestEngine t;
    auto setup = testing::shipped_setup();
    setup->after_start_up = 3;
    install_game_services(t.engine(), setup->config, t.data_dir(), 1);
    add_game_screens(t.engine(), setup);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(0));
    ASSERT_TRUE(t.step_until(
        [&] { return t->screens().current() == 3 && !visible_overlays(t->services()).empty(); }, 15.0))
        << "the arrival's interstitial";
    const double now = t->time().real_time();
    ReplayScript script({{"Level1", now}}, {now});
    script.before_frame(t.engine());
    EXPECT_TRUE(script.done());
    t.step_frames(3);
    EXPECT_EQ(t->screens().current(), 3) << "the back key went through the ad";
    EXPECT_EQ(
        t.log().count(fmt::format("replay: the back key at {} s is under a full-screen ad; skipped", now)),
        1U);
    EXPECT_EQ(t.log().count(fmt::format(
                  "replay: the press of \"Level1\" at {} s is under a full-screen ad; skipped", now)),
              1U);

    ASSERT_TRUE(close_overlay(t->services(), visible_overlays(t->services()).at(0)));
    t.step_frames(2);
    ASSERT_TRUE(visible_overlays(t->services()).empty());
    const double later = t->time().real_time();
    ReplayScript after({}, {later});
    after.before_frame(t.engine());
    t.step_frames(2);
    EXPECT_EQ(t->screens().current(), 2) << "without the ad the back key moves back";
}

}  // namespace
}  // namespace convoy
