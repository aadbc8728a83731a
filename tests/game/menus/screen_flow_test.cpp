/*
 * Walks the menu screens as a player would and checks the screen index after the moves, first over
 * whole paths, then for the back key on single screens, and last for the move function itself. A
 * move is a request: it is accepted or refused at once against the screen list, and a following
 * frame carries it out. The road has indexes 0 to 5 here.
 */
#include "game/menus/screen_flow.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;
namespace index = screen_index;

// A press, then the frame that carries out the move and the frame that starts the new
// screen.
void press_and_settle(TestEngine& t, const std::string& button) {
    // A failed assertion here leaves only this helper, not the calling test, so the callers' own
    // checks of the current screen still matter.
    ASSERT_TRUE(t.press(button)) << "no active button " << button << " on screen " << t->screens().current();
    t.step_frames(2);
}

// Relies on the lookup by name returning null for a hidden object as well as for an absent one.
bool shown(TestEngine& t, const std::string& name) {
    return t->find(name) != nullptr;
}

TEST(ScreenFlow, AFreshStoreWalksTheChallengeRoadFromTheMainMenuToTheLevelScreen) {
    TestEngine t;
    testing::add_challenge_road(t.engine());
    ASSERT_TRUE(t->load_screen_now(index::kMainMenu));
    t.step_frames(1);

    press_and_settle(t, "PlayClicked");
    EXPECT_EQ(t->screens().current(), index::kModeSelection);

    press_and_settle(t, "challengeMode");
    ASSERT_EQ(t->screens().current(), index::kLevelSelection);
    EXPECT_EQ(t.prefs().get_int(progress::kLevelNo), 1);
    EXPECT_EQ(t.prefs().get_int(progress::kUnlockLevelNo), 1);
    EXPECT_FALSE(shown(t, "Lock0"));  // slot 0 is open
    EXPECT_TRUE(shown(t, "Lock1"));
    // Level 1 is already stored, so the press leaves the number as it was; the move comes from the
    // next button.
    ASSERT_TRUE(t.press("Level1"));
    EXPECT_EQ(t.prefs().get_int(progress::kLevelNo), 1);

    press_and_settle(t, "selectNextButton");
    ASSERT_EQ(t->screens().current(), index::kVehicleSelection);
    // Opening the vehicle selection on a fresh store has picked vehicle 0 and put 1 under its lock
    // key, and no lock badge shows for it.
    EXPECT_EQ(t.prefs().get_int(progress::kVehicle), 0);
    EXPECT_EQ(t.prefs().get_int(progress::vehicle_lock_key(0)), 1);
    EXPECT_TRUE(shown(t, "Vehicle0"));
    EXPECT_FALSE(shown(t, "LockBadge"));

    press_and_settle(t, "Play");
    EXPECT_EQ(t->screens().current(), index::kLevelScreen);
    EXPECT_TRUE(shown(t, "LevelScreen"));
}

TEST(ScreenFlow, TheFreeModeEntersTheLevelScreenDirectly) {
    TestEngine t;
    testing::add_challenge_road(t.engine());
    ASSERT_TRUE(t->load_screen_now(index::kMainMenu));
    t.step_frames(1);
    press_and_settle(t, "PlayClicked");
    press_and_settle(t, "freeMode");
    EXPECT_EQ(t->screens().current(), index::kLevelScreen);
}

// The back key on each menu screen, in both variants where there are two.
struct BackKeyCase {
    const char* screen;
    int from;
    bool offroad;
    bool wide;
    // Equal to the starting index where the key does not change the screen.
    int to;
};

class ScreenFlowBackKey : public ::testing::TestWithParam<BackKeyCase> {};

TEST_P(ScreenFlowBackKey, MovesAsTheScreenDefines) {
    const BackKeyCase& c = GetParam();
    TestEngine t;
    testing::LevelSelectionLayout levels;
    levels.offroad = c.offroad;
    testing::VehicleSelectionLayout vehicles;
    vehicles.wide = c.wide;
    testing::add_challenge_road(t.engine(), levels, vehicles);
    ASSERT_TRUE(t->load_screen_now(c.from));
    t.step_frames(1);
    t.back();
    // One frame is enough: only the index is read, so the new screen need not have started.
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    EachMenuScreen, ScreenFlowBackKey,
    ::testing::Values(
        // The main menu stays and shows its exit dialog (main_menu_scipt_test.cpp).
        BackKeyCase{"MainMenu", index::kMainMenu, false, false, index::kMainMenu},
        BackKeyCase{"ModeSelectionIgnoresIt", index::kModeSelection, false, false, index::kModeSelection},
        BackKeyCase{"LevelSelection", index::kLevelSelection, false, false, index::kModeSelection},
        // The back key honours no off-road offset; only BackClicked does.
        BackKeyCase{"OffroadLevelSelection", index::kLevelSelection, true, false, index::kModeSelection},
        BackKeyCase{"VehicleSelection", index::kVehicleSelection, false, false, index::kLevelSelection},
        BackKeyCase{"VehicleSelectionWIgnoresIt", index::kVehicleSelection, false, true,
                    index::kVehicleSelection}),
    [](const auto& info) { return std::string(info.param.screen); });

TEST(ScreenFlow, AMoveOutsideTheScreenListIsRefusedAndTheScreenStays) {
    TestEngine t;
    testing::add_challenge_road(t.engine());
    ASSERT_TRUE(t->load_screen_now(index::kModeSelection));
    // Offsets that land outside the list, and sums that no index can hold.
    for (long long offset : {-3LL, 4LL, static_cast<long long>(std::numeric_limits<int>::max()),
                             static_cast<long long>(std::numeric_limits<int>::min()) - 10}) {
        // Cleared for each offset, so the single line counted below belongs to this refusal. From
        // index 2, -3 gives -1 and 4 gives 6, one past the last; the other two sums lie outside
        // the range of int and need the wider type.
        t.log().clear();
        EXPECT_FALSE(move_screen(t.engine(), offset)) << offset;
        ASSERT_EQ(t.log().lines().size(), 1U) << offset;
        EXPECT_EQ(t.log().lines()[0].rfind("screen load refused: index ", 0), 0U) << t.log().lines()[0];
    }
    // A frame passes to show that no refused move was left pending.
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), index::kModeSelection);
    // 2 + 3 = 5 is the last index and is accepted, so the earlier refusals do not block a valid
    // move.
    EXPECT_TRUE(move_screen(t.engine(), +3));
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), index::kLevelScreen);
}

}  // namespace
}  // namespace convoy
