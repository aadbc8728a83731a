/*
 * Checks the game controller on a loaded level screen: what winning, failing, pausing and the
 * buttons do to stored progress, dialogs, time scale, sound and the current screen. SetUp() loads
 * the level and runs one frame, so a test starts with a running controller. A test that needs the
 * controller to start from other stored values writes them and calls start_level() again. The
 * engine and its stored values outlive such reloads, which lets one test follow progress over
 * several levels.
 */
#include "game/level/game_controller.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "game/level/stored_progress.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_text.h"
#include "support/level_controller_fixture.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

constexpr int kLevelScreen = 5;

class GameControllerTest : public ::testing::Test {
protected:
    void SetUp() override { start_level(); }

    // Loads the level screen and runs its first frame.
    void start_level() {
        // Screens are added once per engine, so later calls in the same test just reload the level
        // and keep the stored values.
        if (t->screens().size() == 0) {
            testing::add_road_with_level_screen(t.engine(), kLevelScreen);
        }
        ASSERT_TRUE(t->load_screen_now(kLevelScreen));
        t.step_frames(1);
    }
    // Looks the controller up afresh on each call, because loading a screen replaces it. A
    // reference kept across start_level() or a button that changes the screen would be stale.
    GameController& gc() { return *t->find("GameController")->get_component<GameController>(); }
    // find() gives null for hidden panels and dialogs as well, so this tells what is on screen
    // rather than what exists.
    bool shown(const char* name) { return t->find(name) != nullptr; }
    int pref(const char* key) { return t.prefs().get_int(key); }
    double scale() { return t->time().time_scale(); }

    TestEngine t;
};

TEST_F(GameControllerTest, FirstLevelStartShowsControlPanelOneAndTheStoredCash) {
    EXPECT_FALSE(shown("Controls0"));
    EXPECT_TRUE(shown("Controls1"));
    EXPECT_FALSE(shown("Controls2"));
    EXPECT_EQ(t->find("CashText")->get_component<UiText>()->text, "0");
    EXPECT_FLOAT_EQ(t->audio().master_volume(), 1.0F);
}

TEST_F(GameControllerTest, WinPaysAdvancesFreezesAndLogsTheLevels) {
    // From level 1 with 1 unlocked, the win must store 2 as the level and 3 as the unlocked
    // number.
    t.prefs().set_int(progress::kLevelNo, 1);
    t.prefs().set_int(progress::kUnlockLevelNo, 1);
    gc().gameWinMessage();
    EXPECT_TRUE(shown("WinDialog"));
    EXPECT_EQ(scale(), 0.0);
    EXPECT_FLOAT_EQ(t->audio().master_volume(), 0.0F);
    EXPECT_EQ(pref(progress::kCash), 1000);
    EXPECT_EQ(pref(progress::kLevelNo), 2);
    EXPECT_EQ(pref(progress::kUnlockLevelNo), 3);
    // The position of the first line is kept because the other two must follow it directly. A
    // negative result means the line was not found, and the check below stops before it is used as
    // an index.
    long before = t.log().find("level no before win 1");
    ASSERT_GE(before, 0);
    EXPECT_EQ(t.log().lines().at(before + 1), "unlock no before win 1");
    EXPECT_EQ(t.log().lines().at(before + 2), "unlock no after win 3");
    // The display keeps the cash of the level start.
    EXPECT_EQ(t->find("CashText")->get_component<UiText>()->text, "0");
}

TEST_F(GameControllerTest, ASecondWinOrFailInTheSameLevelDoesNothing) {
    // Three endings in a row must leave the results of the first: 1000 cash, level 0 advanced to
    // 1, and a rating count of 1.
    gc().gameWinMessage();
    gc().gameWinMessage();
    gc().gameFailMessage();
    EXPECT_EQ(pref(progress::kCash), 1000);
    EXPECT_EQ(pref(progress::kLevelNo), 1);
    EXPECT_EQ(pref(progress::kRateUsCount), 1);
    EXPECT_FALSE(shown("FailDialog"));
}

TEST_F(GameControllerTest, FailStoresNothing) {
    t.prefs().set_int(progress::kLevelNo, 4);
    // The ad layer, made on first use, stores the unanswered consent key of its own.
    (void)AdsManager::instance();
    auto before = t.prefs().values();
    gc().gameFailMessage();
    EXPECT_TRUE(shown("FailDialog"));
    EXPECT_EQ(scale(), 0.0);
    // Compares the whole store, so a write to any key during the fail would show.
    EXPECT_EQ(t.prefs().values(), before);
}

TEST_F(GameControllerTest, RateUsDialogComesWithEverySecondWinAcrossLevels) {
    std::vector<bool> dialog;
    // The next button loads a new controller after each win, so the count behind the dialog has to
    // come from the stored values. Wins 2 and 4 show it, and four wins from level 0 end at level
    // 4.
    for (int win = 0; win < 4; ++win) {
        gc().gameWinMessage();
        dialog.push_back(shown("RateUsDialog"));
        ASSERT_TRUE(t.press("nextButton"));
        t.step_frames(1);
    }
    EXPECT_EQ(dialog, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(pref(progress::kLevelNo), 4);
}

TEST_F(GameControllerTest, BackKeyDoesNothingUnderTheWinDialog) {
    gc().gameWinMessage();
    t.back();
    EXPECT_FALSE(shown("PauseDialog"));
    EXPECT_TRUE(shown("WinDialog"));
}

TEST_F(GameControllerTest, BackKeyOverTheFailDialogPausesThenResumes) {
    gc().gameFailMessage();
    t.back();
    EXPECT_TRUE(shown("PauseDialog"));
    EXPECT_EQ(scale(), 0.0);
    // Closing the pause sets time running although the fail dialog is still up, so code that must
    // stay quiet after a fail cannot rely on frozen time.
    t.back();
    EXPECT_FALSE(shown("PauseDialog"));
    EXPECT_TRUE(shown("FailDialog"));
    EXPECT_EQ(scale(), 1.0);
}

TEST_F(GameControllerTest, PauseOverTheObjectiveDialogResumesFrozenUntilItsOk) {
    // The intro freezes time under the objective dialog; the back key still pauses, and
    // resuming leaves the level waiting for the objective's OK.
    gc().hold_for_objective();
    // hold_for_objective() marks the level as waiting, and the freeze is set separately here.
    // Resuming has to look at that mark, or it would put the scale back to 1 too early.
    t->time().set_time_scale(0.0);
    t.back();
    EXPECT_TRUE(shown("PauseDialog"));
    t.back();
    EXPECT_FALSE(shown("PauseDialog"));
    EXPECT_EQ(scale(), 0.0);
    // The same round trip through the on-screen buttons must leave time frozen too.
    ASSERT_TRUE(t.press("pauseButtonPress"));
    ASSERT_TRUE(t.press("resumeButton"));
    EXPECT_EQ(scale(), 0.0);
    gc().okButtonObjectiveDialogue();
    EXPECT_EQ(scale(), 1.0);
    EXPECT_FALSE(gc().objective_waiting());
    // After the OK a pause resumes the running level.
    t.back();
    t.back();
    EXPECT_EQ(scale(), 1.0);
}

TEST_F(GameControllerTest, PauseAndResumeRestartTheMusic) {
    ASSERT_TRUE(t.press("pauseButtonPress"));
    EXPECT_TRUE(shown("PauseDialog"));
    EXPECT_FLOAT_EQ(t->audio().master_volume(), 0.0F);
    // Drops the events recorded so far, so a music event found below must come from the resume.
    t.audio().clear();
    ASSERT_TRUE(t.press("resumeButton"));
    EXPECT_FLOAT_EQ(t->audio().master_volume(), 1.0F);
    const auto& events = t.audio().events();
    auto music = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.clip == "music"; });
    ASSERT_NE(music, events.end());
    EXPECT_EQ(music->kind, RecordingAudioBackend::Event::Kind::kPlay);
}

TEST_F(GameControllerTest, ScreenMovesAfterAWin) {
    struct Case {
        const char* button;
        int levelno_after;
        int screen_after;
    };
    // Level 3 won: the win stored 4; the replay goes back to 3; restart keeps 4.
    const Case cases[] = {{"LevelCompleteRestartButton", 3, kLevelScreen},
                          {"nextButton", 4, kLevelScreen},
                          {"restartButton", 4, kLevelScreen},
                          {"menuButton", 4, 1}};
    for (const Case& c : cases) {
        // All four cases share one engine, so the level numbers are set back and the level is
        // reloaded. Otherwise a case would start from whatever the button before it had stored.
        t.prefs().set_int(progress::kLevelNo, 3);
        t.prefs().set_int(progress::kUnlockLevelNo, 4);
        start_level();
        gc().gameWinMessage();
        ASSERT_TRUE(t.press(c.button)) << c.button;
        t.step_frames(1);
        EXPECT_EQ(pref(progress::kLevelNo), c.levelno_after) << c.button;
        EXPECT_EQ(t->screens().current(), c.screen_after) << c.button;
        if (c.screen_after == kLevelScreen) {
            // The new controller runs time again and the new level can be won.
            EXPECT_EQ(scale(), 1.0) << c.button;
            EXPECT_FALSE(gc().level_ended()) << c.button;
        }
    }
}

TEST_F(GameControllerTest, NextAfterTheLastLevelGoesToTheMainMenu) {
    t.prefs().set_int(progress::kLevelNo, 9);
    t.prefs().set_int(progress::kUnlockLevelNo, 10);
    start_level();
    gc().gameWinMessage();
    EXPECT_EQ(pref(progress::kLevelNo), 10);
    // The win has stored 10, past the last level, so the button leads to screen 1 instead of
    // reloading the level screen.
    ASSERT_TRUE(t.press("nextButton"));
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), 1);
}

TEST_F(GameControllerTest, ActiveControlShowsOnePanelAndIsRemembered) {
    gc().activeControl(2);
    EXPECT_FALSE(shown("Controls0"));
    EXPECT_FALSE(shown("Controls1"));
    EXPECT_TRUE(shown("Controls2"));
    EXPECT_EQ(pref(progress::kSteerControl), 2);
    gc().activeControl(7);  // any other value shows the third panel
    EXPECT_TRUE(shown("Controls2"));
    EXPECT_EQ(gc().controlNo, 7);
    // Scheme 2 is chosen again so that the reload starts from a stored value within range, not
    // from the 7 tried above.
    gc().activeControl(2);
    start_level();
    EXPECT_TRUE(shown("Controls2"));
    EXPECT_FALSE(shown("Controls1"));
}

TEST_F(GameControllerTest, ObjectiveOkHandsTheLevelToThePlayer) {
    t->time().set_time_scale(0.0);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    auto* canvas = t->find("Canvas")->get_component<AnimationFlags>();
    // The two canvas flags change over together, down off and up on, while time goes from 0 to 1.
    EXPECT_FALSE(canvas->get_bool("isObjectiveDown"));
    EXPECT_TRUE(canvas->get_bool("isObjectiveUp"));
    EXPECT_EQ(scale(), 1.0);
}

// The text goes with the vehicle object the layout gave it to, whatever the object's name.
TEST_F(GameControllerTest, ObjectiveTextFollowsTheTaggedVehicle) {
    auto& text = t->find("ObjectiveText")->get_component<UiText>()->text;
    SceneObject& six = t->create_object("6x6_root");
    six.set_tag("Vehicle");
    SceneObject& other = t->create_object("scout");
    other.set_tag("Vehicle");
    other.set_active(false);
    // Ties each text to an object pointer, so the rename to "bicycle" below must not affect which
    // text is found.
    gc().objectives = {{&six, "Drive 6x6 to drop military officer to threatend area"},
                       {&other, "Scout the road ahead"}};
    gc().objectiveText();
    EXPECT_EQ(text, "Drive 6x6 to drop military officer to threatend area");
    six.set_name("bicycle");
    gc().objectiveText();
    EXPECT_EQ(text, "Drive 6x6 to drop military officer to threatend area");
    // One tagged vehicle is switched off as the other is switched on, so the text must follow the
    // active one.
    six.set_active(false);
    other.set_active(true);
    gc().objectiveText();
    EXPECT_EQ(text, "Scout the road ahead");
    // A vehicle without a text of its own leaves the last one standing.
    other.set_active(false);
    t->create_object("car_root").set_tag("Vehicle");
    gc().objectiveText();
    EXPECT_EQ(text, "Scout the road ahead");
    // With no vehicle at all the lookup gives null rather than an empty text.
    EXPECT_EQ(objective_text_for(gc().objectives, nullptr), nullptr);
}

// A stored scheme outside 0 to 2 is the third one, as activeControl() makes of any other
// number: its panel is shown and the controller (and so the pause dialog) names it; the
// stored value is left as it is.
TEST_F(GameControllerTest, StoredControlSchemeOutOfRangeCountsAsTheThird) {
    // 3 and -1 lie just outside the valid range on either side, and the limits of int guard
    // against arithmetic on the stored number.
    for (const int stored : {9, 3, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        t.prefs().set_int(progress::kSteerControl, stored);
        start_level();
        const std::string line = "stored control scheme " + std::to_string(stored) +
                                 " is not 0, 1 or 2; the tilt scheme (2) is used";
        // The log carries over between the reloads, but the line contains the stored number, so a
        // count of 1 means one report for this start.
        EXPECT_EQ(t.log().count(line), 1U) << stored;
        EXPECT_EQ(gc().controlNo, 2) << stored;
        EXPECT_FALSE(shown("Controls0")) << stored;
        EXPECT_FALSE(shown("Controls1")) << stored;
        EXPECT_TRUE(shown("Controls2")) << stored;
        EXPECT_EQ(pref(progress::kSteerControl), stored);
    }
}

}  // namespace
}  // namespace convoy
