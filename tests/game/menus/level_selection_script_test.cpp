/*
 * Drives the level selection screen on a test engine and checks what each button leaves behind:
 * lock overlays, stored numbers, log lines, click sounds, button scale and the current screen.
 * LevelSelectionRun fixes the order the tests rely on: preferences first, then the screens, then
 * the load, then one frame. Tests that expect a move step a further frame after the press before
 * they read the current screen. Most cases vary just the stored numbers or the layout, so a
 * difference in outcome can be traced to that one input.
 */
#include "game/menus/level_selection_script.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui_button.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::click_count;
using testing::TestEngine;
namespace index = screen_index;

// A level selection at index 3 of the challenge road (with a few screens beyond the level
// screen for the moves by the stored level), opened on `stored` and started.
struct LevelSelectionRun {
    // With both arguments left out, a run has an empty store and the default layout. Stored values
    // must name the preference keys exactly, since they are written as given.
    explicit LevelSelectionRun(std::map<std::string, std::int32_t> stored = {},
                               testing::LevelSelectionLayout layout = {}) {
        // The values go in before the screen loads, because starting the screen reads them and
        // fills in keys that are missing.
        for (const auto& [key, value] : stored) {
            t.prefs().set_int(key, value);
        }
        // The last argument adds the screens beyond the level screen. The refused load further
        // down expects the range 0 to 11 in its log line, so changing this number changes that
        // text.
        testing::add_challenge_road(t.engine(), layout, {}, 6);
        EXPECT_TRUE(t->load_screen_now(index::kLevelSelection));
        // The components start in this frame; until it has run, the overlays and the starting
        // values are not there to check.
        t.step_frames(1);
    }
    // Which of the first `slots` lock overlays are shown.
    [[nodiscard]] std::vector<bool> locks_shown(int slots) {
        std::vector<bool> shown;
        for (int i = 0; i < slots; ++i) {
            // Slot names count from 1 while the vector counts from 0, so entry 0 answers for
            // "Level1". The overlay is the slot's first child, and a slot that is not found reads
            // as false, just like a hidden overlay.
            SceneObject* slot = t->find("Level" + std::to_string(i + 1));
            shown.push_back(slot != nullptr && slot->child(0)->active_self());
        }
        return shown;
    }
    TestEngine t;
};

// With neither key stored, starting the screen writes 1 to both. One open slot then hides the
// first overlay and leaves the other four showing.
TEST(LevelSelectionScript, AFreshStoreOpensTheFirstSlotOnly) {
    LevelSelectionRun run;
    EXPECT_EQ(run.t.prefs().get_int(progress::kUnlockLevelNo), 1);
    EXPECT_EQ(run.t.prefs().get_int(progress::kLevelNo), 1);
    EXPECT_EQ(run.locks_shown(5), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_TRUE(run.t.log().contains("unlock no checking 1"));
    // Opening makes no sound.
    EXPECT_EQ(click_count(run.t.audio()), 0);
}

struct LockCase {
    const char* name;
    std::map<std::string, std::int32_t> stored;
    int slots;
    // True means the overlay is visible and the slot locked. The vector needs exactly as many
    // entries as there are slots, or the comparison fails on length alone.
    std::vector<bool> shown;
    // A stored level number is kept as it was, while a missing one becomes 1.
    int levelno_after;
};

class LevelSelectionLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(LevelSelectionLocks, HideTheOverlaysOfTheOpenSlotsOnly) {
    const LockCase& c = GetParam();
    testing::LevelSelectionLayout layout;
    layout.slots = c.slots;
    LevelSelectionRun run(c.stored, layout);
    EXPECT_EQ(run.locks_shown(c.slots), c.shown);
    EXPECT_EQ(run.t.prefs().get_int(progress::kLevelNo), c.levelno_after);
    // The expected number is read back from the store, so this ties the log line to the value in
    // force after the start, for example 12 even when there are just ten slots.
    EXPECT_TRUE(run.t.log().contains("unlock no checking " +
                                     std::to_string(run.t.prefs().get_int(progress::kUnlockLevelNo))));
}

// Zero and negative counts sit beside the ordinary ones because both must leave every slot locked:
// with -7 stored, all three overlays stay up, while the missing level number still becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Stored, LevelSelectionLocks,
    ::testing::Values(
        LockCase{"ThreeOpenOfFive",
                 {{"unlocklevelno", 3}, {"levelno", 2}},
                 5,
                 {false, false, false, true, true},
                 2},
        // More open slots than overlays: all hidden, and the screen starts normally.
        LockCase{"TwelveOpenOfTen", {{"unlocklevelno", 12}}, 10, std::vector<bool>(10, false), 1},
        // The key exists, so it is not reset: nothing opens.
        LockCase{"StoredZero", {{"unlocklevelno", 0}, {"levelno", 4}}, 3, {true, true, true}, 4},
        LockCase{"StoredNegative", {{"unlocklevelno", -7}}, 3, {true, true, true}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The store starts with level 2 and slot 4 is pressed. The plain layout overwrites 2 with 4; the
// offroad layout keeps the 2 and puts the 4 under its own key.
TEST(LevelSelectionScript, LevelSelectStoresTheChosenLevelUnderTheVariantsKey) {
    for (bool offroad : {false, true}) {
        testing::LevelSelectionLayout layout;
        layout.offroad = offroad;
        LevelSelectionRun run({{"levelno", 2}}, layout);
        ASSERT_TRUE(run.t.press("Level4"));
        EXPECT_TRUE(run.t.log().contains("button pressed 4"));
        EXPECT_EQ(click_count(run.t.audio()), 1);
        EXPECT_EQ(run.t.prefs().get_int(progress::kLevelNo), offroad ? 2 : 4) << offroad;
        // Comparing with the flag checks both directions: the offroad key exists after an offroad
        // choice and is absent after a plain one.
        EXPECT_EQ(run.t.prefs().has_key(progress::kLevelNoOffroad), offroad);
        if (offroad) {
            EXPECT_EQ(run.t.prefs().get_int(progress::kLevelNoOffroad), 4);
        }
        run.t.step_frames(1);
        EXPECT_EQ(run.t->screens().current(), index::kLevelSelection);  // no move
    }
}

// Stored levels 1 and 4 lead to the same screen, in contrast to Start, whose target depends on the
// number. This button also gives no click and keeps its full scale.
TEST(LevelSelectionScript, SelectNextShowsLoadingAndMovesOnWhateverLevelIsStored) {
    for (int stored : {1, 4}) {
        LevelSelectionRun run({{"levelno", stored}});
        ASSERT_TRUE(run.t.press("selectNextButton"));
        EXPECT_NE(run.t->find("Loading"), nullptr);
        EXPECT_EQ(click_count(run.t.audio()), 0);
        EXPECT_EQ(run.t->find("selectNextButton")->local_scale(), glm::vec3(1.0F));
        run.t.step_frames(1);
        EXPECT_EQ(run.t->screens().current(), index::kVehicleSelection);
    }
}

TEST(LevelSelectionScript, StartMovesByTheStoredLevelNumber) {
    LevelSelectionRun run({{"levelno", 2}});
    SceneObject* start = run.t->find("Start");
    ASSERT_NE(start, nullptr);
    // Press and release are sent separately so that the shrunken scale can be seen in between. The
    // click is counted before the release, which shows that it belongs to the press.
    ASSERT_TRUE(start->get_component<UiButton>()->press());
    EXPECT_EQ(start->local_scale(), glm::vec3(0.8F));
    EXPECT_NE(run.t->find("Loading"), nullptr);
    EXPECT_EQ(click_count(run.t.audio()), 1);
    ASSERT_TRUE(start->get_component<UiButton>()->release());
    EXPECT_EQ(start->local_scale(), glm::vec3(1.0F));
    run.t.step_frames(1);
    // The target is the screen's own index plus the stored level: 3 + 2 = 5.
    EXPECT_EQ(run.t->screens().current(), index::kLevelSelection + 2);
}

// Adding 3 to the largest 32-bit integer gives 2147483650, which no longer fits in 32 bits. The
// expected log line holds the unwrapped sum, so the index has to be computed and range-checked in
// a wider type.
TEST(LevelSelectionScript, StartWithALevelBeyondTheScreenListStaysWithALogLine) {
    LevelSelectionRun run({{"levelno", 2147483647}});
    ASSERT_TRUE(run.t.press("Start"));
    run.t.step_frames(1);
    EXPECT_EQ(run.t->screens().current(), index::kLevelSelection);
    EXPECT_TRUE(
        run.t.log().contains("screen load refused: index 2147483650 is not in the screen list (0 to 11); "
                             "staying on screen 3"));
}

// From index 3 the plain layout goes to 2, the mode selection, and the offroad layout skips that
// screen and goes to 1, the main menu.
TEST(LevelSelectionScript, BackClickedMovesOneBackOrTwoInTheOffroadVariant) {
    for (bool offroad : {false, true}) {
        testing::LevelSelectionLayout layout;
        layout.offroad = offroad;
        LevelSelectionRun run({}, layout);
        SceneObject* back = run.t->find("BackClicked");
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->get_component<UiButton>()->press());
        EXPECT_EQ(back->local_scale(), glm::vec3(0.8F));
        EXPECT_EQ(click_count(run.t.audio()), 1);
        run.t.step_frames(1);
        EXPECT_EQ(run.t->screens().current(), offroad ? index::kMainMenu : index::kModeSelection);
    }
}

TEST(LevelSelectionScript, TheLockDialogOpensAndClosesWithClicks) {
    LevelSelectionRun run;
    ASSERT_TRUE(run.t.press("LockClicked"));
    EXPECT_NE(run.t->find("LockDialog"), nullptr);
    // The button is looked up while its dialog is open, and the pointer is still used after the
    // press has closed it.
    SceneObject* ok = run.t->find("LockDialogeOkBtn");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->get_component<UiButton>()->press());
    EXPECT_EQ(ok->local_scale(), glm::vec3(0.8F));
    EXPECT_EQ(run.t->find("LockDialog"), nullptr);
    // One click comes from opening the dialog and one from its OK button.
    EXPECT_EQ(click_count(run.t.audio()), 2);
}

// The link comes from the layout, and the device must have received exactly that one string,
// unchanged.
TEST(LevelSelectionScript, OtherLinkHandsItsLinkToTheDeviceSilently) {
    testing::LevelSelectionLayout layout;
    layout.link = "market://details?id=com.example.convoy";
    LevelSelectionRun run({}, layout);
    ASSERT_TRUE(run.t.press("otherLink"));
    EXPECT_EQ(run.t.device().links(), std::vector<std::string>{"market://details?id=com.example.convoy"});
    EXPECT_EQ(click_count(run.t.audio()), 0);
}

}  // namespace
}  // namespace convoy
