#include "app/replay.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app_test_kit.h"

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
    EXPECT_EQ(parse_timed_press("a@b@2")->name, "a@b");
    for (const char* bad : {"Play", "@3", "Play@", "Play@-1", "Play@x", "Play@3s"}) {
        EXPECT_FALSE(parse_timed_press(bad)) << bad;
    }
}

TEST(Replay, PressesAndBackKeysWalkTheMenusToALevelAndTheDumpsShowWhatTheScreensLeft) {
    TempDir dir;
    AppOptions o = headless(dir);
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
