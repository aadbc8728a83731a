/*
 * Opens the main menu on a test engine and follows its buttons and the back key through the exit
 * dialog, the move to the mode selection and back, and the request to quit. MainMenuRun brings the
 * menu to its started state, and tests that must prepare the engine beforehand build their own.
 * Some state belongs to one visit, such as the flag for the exit interstitial, and some to the
 * whole run, such as the splash flag, so several tests leave the menu and return to tell the two
 * apart.
 */
#include "game/menus/main_menu_scipt.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/menus/screen_flow.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::click_count;
using testing::TestEngine;
namespace index = screen_index;

// The challenge road, opened on a started main menu.
struct MainMenuRun {
    // Loading alone does not start the menu; the frame stepped here does, so tests can use its
    // component at once.
    MainMenuRun() {
        testing::add_challenge_road(t.engine());
        EXPECT_TRUE(t->load_screen_now(index::kMainMenu));
        t.step_frames(1);
    }
    // The component is looked up on each call, so the result stays right after the menu has been
    // left and opened again. The lookup is dereferenced unchecked, so call this only while the
    // main menu is the current screen.
    [[nodiscard]] MainMenuScipt& menu() { return *t->find_component<MainMenuScipt>(); }
    [[nodiscard]] bool dialog_shown() { return t->find("ExitDialogue") != nullptr; }
    TestEngine t;
};

TEST(MainMenuScipt, OpensWithTimeRunningAndSoundOnAndAsksForTheBannerHalfASecondLater) {
    TestEngine t;
    testing::add_challenge_road(t.engine());
    // As a level left from its pause dialog leaves them.
    t->time().set_time_scale(0.0);
    // Time scale and volume are spoiled before the load, which is why this test does not use
    // MainMenuRun. Finding both at 1 afterwards proves that opening the menu set them.
    t->audio().set_master_volume(0.0F);
    ASSERT_TRUE(t->load_screen_now(index::kMainMenu));
    t.step_frames(1);
    EXPECT_EQ(t->time().time_scale(), 1.0);
    EXPECT_EQ(t->audio().master_volume(), 1.0F);
    auto* menu = t->find_component<MainMenuScipt>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->is_invoking("showBanner"));
    // The two steps straddle the half second: after 0.45 s the call is still waiting, and after
    // 0.55 s it has been made. A changed delay needs both numbers moved.
    t.step_seconds(0.45);
    EXPECT_TRUE(menu->is_invoking("showBanner"));
    t.step_seconds(0.1);
    EXPECT_FALSE(menu->is_invoking("showBanner"));
}

// Showing the dialog clicks and hiding it does not, so three presses of the back key give the
// counts 1, 1 and 2. The flag turns true at the first showing and is false again on the next
// visit.
TEST(MainMenuScipt, BackKeyTogglesTheExitDialogAndAsksForAnInterstitialOncePerVisit) {
    MainMenuRun run;
    TestEngine& t = run.t;
    EXPECT_FALSE(run.dialog_shown());
    EXPECT_FALSE(run.menu().exit_ads_once());

    t.back();
    EXPECT_TRUE(run.dialog_shown());
    EXPECT_TRUE(run.menu().exit_ads_once());
    EXPECT_EQ(click_count(t.audio()), 1);

    t.back();  // hides it, silently
    EXPECT_FALSE(run.dialog_shown());
    EXPECT_EQ(click_count(t.audio()), 1);

    t.back();  // shows it again; the interstitial was already asked for on this visit
    EXPECT_TRUE(run.dialog_shown());
    EXPECT_EQ(click_count(t.audio()), 2);
    EXPECT_EQ(t->screens().current(), index::kMainMenu);

    // A new visit asks again.
    ASSERT_TRUE(t.press("exitNo"));
    ASSERT_TRUE(t.press("PlayClicked"));
    // One frame is enough to complete a move; the second gives the new screen a further frame
    // before its own button is pressed.
    t.step_frames(2);
    ASSERT_TRUE(t.press("backbutton"));
    t.step_frames(2);
    ASSERT_EQ(t->screens().current(), index::kMainMenu);
    EXPECT_FALSE(run.menu().exit_ads_once());
    t.back();
    EXPECT_TRUE(run.menu().exit_ads_once());
    EXPECT_TRUE(run.dialog_shown());
}

TEST(MainMenuScipt, ExitDialogButtonsShowHideAndQuit) {
    MainMenuRun run;
    TestEngine& t = run.t;
    ASSERT_TRUE(t.press("exitDialogueMethod"));
    EXPECT_TRUE(run.dialog_shown());
    ASSERT_TRUE(t.press("exitNo"));
    EXPECT_FALSE(run.dialog_shown());
    ASSERT_TRUE(t.press("exitDialogueMethod"));
    ASSERT_TRUE(t.press("exitDialogueMethod"));  // asks every time, dialog stays up
    EXPECT_TRUE(run.dialog_shown());
    EXPECT_FALSE(t->quit_requested());
    ASSERT_TRUE(t.press("exitYes"));
    EXPECT_TRUE(t->quit_requested());
    // Three presses that ask for the dialog, one No and one Yes make five, so a press with the
    // dialog already up clicks too.
    EXPECT_EQ(click_count(t.audio()), 5);
}

TEST(MainMenuScipt, QuittingLeavesThePreferencesOnDisk) {
    std::string pattern = (std::filesystem::temp_directory_path() / "convoy-menu-quit-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string it is given, so the string must be
    // writable and the directory path may be taken from it only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::filesystem::path dir = pattern;
    std::filesystem::path file = dir / "prefs.json";
    {
        TestEngine t;
        // The file store is put in place before the screens are added, so that what they store
        // while opening ends up in the file as well.
        t->set_preferences(std::make_unique<FilePreferenceStore>(file, t->log()));
        testing::add_challenge_road(t.engine());
        ASSERT_TRUE(t->load_screen_now(index::kLevelSelection));
        t.step_frames(1);  // the level selection stores its starting values
        ASSERT_TRUE(t.press("BackClicked"));
        t.step_frames(2);
        ASSERT_TRUE(t.press("backbutton"));
        t.step_frames(2);
        ASSERT_EQ(t->screens().current(), index::kMainMenu);
        t.prefs().set_int("cash", 1234);
        ASSERT_TRUE(t.press("exitDialogueMethod"));
        ASSERT_TRUE(t.press("exitYes"));
        t.step_frames(1);  // the run loop stops after this frame
        ASSERT_TRUE(t->quit_requested());
        // The file is read while the engine still exists. The values must therefore have been
        // written by quitting, not by the engine's destruction at the end of the block.
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        PreferenceLoad load = parse_preferences(text.str());
        EXPECT_TRUE(load.problems.empty());
        // "GDPRPolicy" -1 is the ad layer's unanswered consent, stored when it is made.
        EXPECT_EQ(load.values,
                  (std::map<std::string, std::int32_t>{
                      {"GDPRPolicy", -1}, {"cash", 1234}, {"levelno", 1}, {"unlocklevelno", 1}}));
    }
    // The engine and its store are gone by now, so nothing can write into the directory after it
    // is removed.
    std::filesystem::remove_all(dir);
}

TEST(MainMenuScipt, PlayShrinksTheButtonMovesToTheModeSelectionAndClicks) {
    MainMenuRun run;
    TestEngine& t = run.t;
    SceneObject* play = t->find("PlayClicked");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->get_component<UiButton>()->press());
    EXPECT_EQ(play->local_scale(), glm::vec3(0.8F));
    EXPECT_EQ(click_count(t.audio()), 1);
    // The press only marks the move as pending; the current screen changes in the next frame. That
    // leaves the button alive for the release, which restores its scale.
    EXPECT_EQ(t->screens().pending(), index::kModeSelection);
    ASSERT_TRUE(play->get_component<UiButton>()->release());
    EXPECT_EQ(play->local_scale(), glm::vec3(1.0F));
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), index::kModeSelection);
}

TEST(MainMenuScipt, StoreAndPrivacyButtonsStayOnTheMenuAndOnlyPrivacyIsSilent) {
    struct Case {
        const char* button;
        int clicks;
    };
    for (const Case& c : {Case{"MoreApps", 1}, Case{"feedBack", 1}, Case{"openprivacy", 0}}) {
        // Each button gets a new engine, so its clicks are counted from zero.
        MainMenuRun run;
        ASSERT_TRUE(run.t.press(c.button)) << c.button;
        EXPECT_EQ(click_count(run.t.audio()), c.clicks) << c.button;
        run.t.step_frames(1);
        EXPECT_EQ(run.t->screens().current(), index::kMainMenu) << c.button;
    }
}

// The flag is a static member, so it outlives the menu object: once cleared, it stays false when
// the menu is opened again. The inner block ends the first engine before the second is built, and
// the new run finds the flag true.
TEST(MainMenuScipt, TheSplashFlagLastsOneRunAndShowSplashScreenClearsIt) {
    {
        MainMenuRun run;
        EXPECT_TRUE(MainMenuScipt::is_splash_screen);
        run.menu().showSplashScreen();
        EXPECT_TRUE(run.t.log().contains("in falsee"));
        EXPECT_EQ(run.t->find("SplashScreen"), nullptr);
        EXPECT_FALSE(MainMenuScipt::is_splash_screen);
        // A later visit in the same run keeps it cleared.
        ASSERT_TRUE(run.t.press("PlayClicked"));
        run.t.step_frames(2);
        ASSERT_TRUE(run.t.press("backbutton"));
        run.t.step_frames(2);
        EXPECT_FALSE(MainMenuScipt::is_splash_screen);
    }
    MainMenuRun next_run;
    EXPECT_TRUE(MainMenuScipt::is_splash_screen);
}

TEST(MainMenuScipt, AllAnimEnablesAndKeepsEveryAnimationOfTheScreen) {
    MainMenuRun run;
    MainMenuScipt& menu = run.menu();
    menu.allAnim();
    // The size must hold before the entries are used, as the names are read by index below. The
    // order matters too: Decor0 comes before Decor1.
    ASSERT_EQ(menu.all_anim.size(), 2U);
    for (const auto& animation : menu.all_anim) {
        ASSERT_NE(animation.get(), nullptr);
        EXPECT_TRUE(animation->enabled());
    }
    EXPECT_EQ(menu.all_anim[0]->object().name(), "Decor0");
    EXPECT_EQ(menu.all_anim[1]->object().name(), "Decor1");
}

}  // namespace
}  // namespace convoy
