/*
 * Checks how the progress rules change the integers kept in a preference store: what a win, a
 * replay, a purchase, a vehicle change and the level selection's defaults write, and what they
 * leave alone. Each store test fills a fresh in-memory store, calls one or more rules and reads
 * the keys back, so a rule sees the results of earlier ones only through the store. The final test
 * runs the rules on the largest and smallest int, where sums have to stop at the top of the range.
 */
#include "game/level/stored_progress.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/storage/preference_store.h"

namespace convoy {
namespace {

struct WinCase {
    // False leaves the unlock key out of the store altogether, and unlocklevelno is then ignored.
    bool has_unlock;
    int levelno, unlocklevelno;
    int after_levelno, after_unlock;
};

class WinRule : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinRule, AdvancesTheStoredLevelsAsTheWinTableSays) {
    const WinCase& c = GetParam();
    MemoryPreferenceStore store;
    store.set_int(progress::kLevelNo, c.levelno);
    if (c.has_unlock) {
        store.set_int(progress::kUnlockLevelNo, c.unlocklevelno);
    }
    // Starting from 50 rather than nothing shows that the win adds its 1000 to the cash instead of
    // overwriting it.
    store.set_int(progress::kCash, 50);
    progress::apply_win(store);
    EXPECT_EQ(store.get_int(progress::kLevelNo), c.after_levelno);
    EXPECT_EQ(store.get_int(progress::kUnlockLevelNo), c.after_unlock);
    EXPECT_EQ(store.get_int(progress::kCash), 1050);
}

// In each row the level rises by one and the unlock number becomes the larger of its old value and
// the old level plus 2. Level 2 with unlock 3 gives 4, while level 1 with unlock 4 keeps 4, so a
// replay never closes a level.
INSTANTIATE_TEST_SUITE_P(Table, WinRule,
                         ::testing::Values(WinCase{true, 1, 1, 2, 3},   // first win of the game
                                           WinCase{true, 2, 3, 3, 4},   // the newest open level
                                           WinCase{true, 1, 4, 2, 4},   // replay of an old level
                                           WinCase{false, 0, 0, 1, 2},  // nothing stored
                                           WinCase{true, 9, 11, 10, 11}),
                         [](const auto& info) {
                             return "levelno_" + std::to_string(info.param.levelno) +
                                    (info.param.has_unlock
                                         ? "_unlock_" + std::to_string(info.param.unlocklevelno)
                                         : std::string("_no_unlock"));
                         });

TEST(StoredProgress, ReplayAfterAWinKeepsCashAndOpenSlots) {
    MemoryPreferenceStore store;
    store.set_int(progress::kLevelNo, 1);
    store.set_int(progress::kUnlockLevelNo, 1);
    progress::apply_win(store);
    // The win moved the level from 1 to 2 and the unlock number to 3; the rewind takes back the
    // level step alone.
    progress::rewind_level_for_replay(store);
    EXPECT_EQ(store.get_int(progress::kLevelNo), 1);
    EXPECT_EQ(store.get_int(progress::kUnlockLevelNo), 3);
    EXPECT_EQ(store.get_int(progress::kCash), 1000);
}

TEST(StoredProgress, RateUsIsDueAtEverySecondWin) {
    MemoryPreferenceStore store;
    std::vector<bool> due;
    for (int win = 1; win <= 6; ++win) {
        due.push_back(progress::count_win_for_rate_us(store));
    }
    EXPECT_EQ(due, (std::vector<bool>{false, true, false, true, false, true}));
    // The count lives in the store between calls, and 0 after the sixth win shows that a win which
    // is due starts it afresh.
    EXPECT_EQ(store.get_int(progress::kRateUsCount), 0);
}

TEST(StoredProgress, PurchaseNeedsCashAtLeastThePrice) {
    MemoryPreferenceStore store;
    // One below the price: the refusal must leave both the cash and the lock key untouched.
    store.set_int(progress::kCash, 2999);
    EXPECT_FALSE(progress::purchase_vehicle(store, 3, 3000));
    EXPECT_EQ(store.get_int(progress::kCash), 2999);
    EXPECT_FALSE(store.has_key("vehicle3lock"));
    // Cash equal to the price is enough and leaves exactly 0.
    store.set_int(progress::kCash, 3000);
    EXPECT_TRUE(progress::purchase_vehicle(store, 3, 3000));
    EXPECT_EQ(store.get_int(progress::kCash), 0);
    EXPECT_TRUE(progress::vehicle_owned(store, 3));
}

TEST(StoredProgress, VehicleAdvanceCyclesZeroToFourAndLeavesOthers) {
    // Vehicle 4 wraps round to 0, but 7 lies above the cycle and is kept rather than pulled back
    // into it.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 3}, {4, 0}, {7, 7}};
    for (auto [before, after] : cases) {
        MemoryPreferenceStore store;
        store.set_int(progress::kVehicle, before);
        progress::advance_vehicle(store);
        EXPECT_EQ(store.get_int(progress::kVehicle), after) << "from " << before;
    }
}

TEST(StoredProgress, LevelSelectionDefaults) {
    MemoryPreferenceStore store;
    progress::ensure_unlock_level(store);
    progress::ensure_level_number(store);
    EXPECT_EQ(store.get_int(progress::kUnlockLevelNo), 1);
    EXPECT_EQ(store.get_int(progress::kLevelNo), 1);
    store.set_int(progress::kUnlockLevelNo, 0);  // present: never reset
    progress::ensure_unlock_level(store);
    EXPECT_EQ(store.get_int(progress::kUnlockLevelNo), 0);
    EXPECT_EQ(progress::vehicle_lock_key(12), "vehicle12lock");
    // No steering value was stored, so 1 is the default given on reading.
    EXPECT_EQ(progress::steer_control(store), 1);
}

// A damaged file may hold any 32-bit value under any key: every rule that adds to a stored
// value holds at the ends of the range (no signed overflow: the asan preset runs UBSan).
TEST(StoredProgress, EveryRuleHoldsAtTheEndsOfTheIntRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    for (int extreme : {kMax, kMin}) {
        MemoryPreferenceStore store;
        for (const char* key :
             {progress::kCash, progress::kLevelNo, progress::kUnlockLevelNo, progress::kVehicle,
              progress::kSteerControl, progress::kRateUsCount, progress::kGdprPolicy}) {
            store.set_int(key, extreme);
        }
        const std::string at = "all keys at " + std::to_string(extreme);
        progress::count_win_for_rate_us(store);
        // Additions hold at the top, so kMax stays kMax, while kMin has room and takes the plain
        // sum.
        EXPECT_EQ(store.get_int(progress::kRateUsCount), extreme == kMax ? kMax : kMin + 1) << at;
        const progress::WinProgress win = progress::apply_win(store);
        EXPECT_EQ(store.get_int(progress::kCash), extreme == kMax ? kMax : kMin + 1000) << at;
        EXPECT_EQ(win.levelno, extreme == kMax ? kMax : kMin + 1) << at;
        // The win above has already added 1000, so the checkpoint's 200 brings the lower case to
        // kMin + 1200.
        EXPECT_EQ(progress::add_cash(store, progress::kCheckpointPay), extreme == kMax ? kMax : kMin + 1200)
            << at;
        // The win changed the level, so it is set back to the extreme first. Rewinding subtracts,
        // which makes kMin the end that must hold, while kMax drops to kMax - 1.
        store.set_int(progress::kLevelNo, extreme);
        progress::rewind_level_for_replay(store);
        EXPECT_EQ(store.get_int(progress::kLevelNo), extreme == kMax ? kMax - 1 : kMin) << at;
        store.set_int(progress::kCash, extreme);
        // A negative price (damaged content) pays the buyer: held at the top of the range.
        EXPECT_EQ(progress::purchase_vehicle(store, 1, -5), extreme == kMax) << at;
        EXPECT_EQ(store.get_int(progress::kCash), extreme) << at;
        store.set_int(progress::kVehicle, extreme);
        progress::advance_vehicle(store);
        // Values below the cycle still step by one, so kMin becomes kMin + 1, while kMax is left
        // alone like the 7 tested earlier.
        EXPECT_EQ(store.get_int(progress::kVehicle), extreme == kMax ? kMax : kMin + 1) << at;
        EXPECT_EQ(progress::steer_control(store), extreme) << at;
    }
    EXPECT_EQ(progress::win_progress(kMax, kMax).levelno, kMax);
    // From kMax - 1 the level itself still fits after a win, but the level plus 2 would pass the
    // top, so the unlock number must hold at kMax.
    EXPECT_EQ(progress::win_progress(kMax - 1, kMax).unlocklevelno, kMax);
    EXPECT_EQ(progress::win_progress(kMin, kMin).unlocklevelno, kMin + 2);
}

}  // namespace
}  // namespace convoy
