/*
 * Exercises the vehicle selection in its two variants, plain and wide, through one set of
 * parameterised tests. VehicleSelectionRun stores the preferences, builds a road with five priced
 * vehicles and starts the screen; the tests then step through the vehicles, buy, leave and return.
 * The checks compare three views of the same choice: the model shown, the stored vehicle number
 * and the screen's step index. These agree after stepping but can differ after CycleSelect, and a
 * vehicle can be stored without being owned, which is why ownership is checked separately.
 */
#include "game/menus/vehicle_selection.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "game/menus/vehicle_selection_w.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::click_count;
using testing::TestEngine;
namespace index = screen_index;

// The position in the list is the vehicle number, and its length gives the five vehicles the tests
// count on. The first costs nothing and is owned from the start. Expected texts and sums below,
// such as 6000 for vehicle 4, repeat these numbers.
const std::vector<int> kPrices = {0, 1500, 3000, 4500, 6000};

// A vehicle selection at index 4 of the challenge road, opened on `stored` and started.
struct VehicleSelectionRun {
    // The flag picks the variant through the layout; everything else is the same for both.
    // Preferences come before the load because the screen takes its vehicle, cash and ownership
    // from them when it starts.
    VehicleSelectionRun(bool wide, std::map<std::string, std::int32_t> stored = {}) {
        for (const auto& [key, value] : stored) {
            t.prefs().set_int(key, value);
        }
        testing::VehicleSelectionLayout layout;
        layout.wide = wide;
        layout.prices = kPrices;
        testing::add_challenge_road(t.engine(), {}, layout);
        EXPECT_TRUE(t->load_screen_now(index::kVehicleSelection));
        t.step_frames(1);
    }
    // Looking up the base class finds whichever variant was built, so the shared tests need no
    // branch. The result is dereferenced unchecked and so needs the vehicle selection to be the
    // current screen.
    [[nodiscard]] VehicleSelectionBase& screen() { return *t->find_component<VehicleSelectionBase>(); }
    [[nodiscard]] bool shown(const std::string& name) { return t->find(name) != nullptr; }
    // Indices of the vehicles shown.
    [[nodiscard]] std::vector<int> vehicles_shown() {
        std::vector<int> on;
        SceneObject* holder = t->find("Vehicles");
        // The holder's children include hidden vehicles, so each one's own active flag is read. A
        // child's position is its vehicle number, and a missing holder gives an empty list.
        // Returning all that are shown lets a test notice two at once.
        for (std::size_t i = 0; holder != nullptr && i < holder->child_count(); ++i) {
            if (holder->child(i)->active_self()) {
                on.push_back(static_cast<int>(i));
            }
        }
        return on;
    }
    [[nodiscard]] std::string text(const std::string& name) {
        // Both lookups are dereferenced unchecked: the named object must be found and must carry a
        // text.
        return t->find(name)->get_component<UiText>()->text;
    }
    // The owned display: Play shown, buy button and lock badge hidden.
    [[nodiscard]] bool shows_owned() { return shown("Play") && !shown("BuyBtn") && !shown("LockBadge"); }
    // This is the exact opposite of the owned display in all three parts. A display that is only
    // half updated satisfies neither function, so the tests notice it.
    [[nodiscard]] bool shows_for_sale() { return !shown("Play") && shown("BuyBtn") && shown("LockBadge"); }
    [[nodiscard]] int stored_vehicle() { return t.prefs().get_int(progress::kVehicle); }
    TestEngine t;
};

// Both variants share everything tested here; the parameter is "wide" (vehicleSelectionW).
class VehicleSelectionBoth : public ::testing::TestWithParam<bool> {};

// Opening writes vehicle 0 as the choice and 1 under its lock key, which marks it as owned.
TEST_P(VehicleSelectionBoth, AFreshStoreOpensSilentlyOnTheFirstVehicleOwned) {
    bool wide = GetParam();
    VehicleSelectionRun run(wide);
    EXPECT_EQ(run.vehicles_shown(), std::vector<int>{0});
    EXPECT_TRUE(run.shows_owned());
    EXPECT_EQ(run.stored_vehicle(), 0);
    // The value 0 alone would not tell a stored choice from a key that was never written, hence
    // the separate check for the key.
    EXPECT_TRUE(run.t.prefs().has_key(progress::kVehicle));
    EXPECT_EQ(run.t.prefs().get_int(progress::vehicle_lock_key(0)), 1);
    EXPECT_EQ(run.text("CashText"), "0");
    EXPECT_EQ(click_count(run.t.audio()), 0);
    // The plain variant writes this line when it opens and the wide one must not, so the
    // comparison covers both.
    EXPECT_EQ(run.t.log().contains("vehicle no = 0"), !wide);
    if (wide) {
        EXPECT_NE(run.t->find_component<vehicleSelectionW>(), nullptr);
    } else {
        EXPECT_NE(run.t->find_component<vehicleSelection>(), nullptr);
    }
}

TEST_P(VehicleSelectionBoth, TheVehiclesFormARingInBothDirections) {
    bool wide = GetParam();
    VehicleSelectionRun run(wide);
    // Stepping clicks once per press in the plain variant and is silent in the wide one.
    int clicks_per_step = wide ? 0 : 1;
    // Forwards all the way round.
    for (int expected : {1, 2, 3, 4, 0}) {
        // Clearing the log ties the line checked below to this press and not to an earlier step.
        run.t.log().clear();
        ASSERT_TRUE(run.t.press("NextVehicle"));
        EXPECT_EQ(run.vehicles_shown(), std::vector<int>{expected});
        EXPECT_EQ(run.stored_vehicle(), expected);
        EXPECT_EQ(run.screen().step_index(), expected);
        EXPECT_TRUE(run.t.log().contains("vehicle no " + std::to_string(expected)));
    }
    EXPECT_EQ(click_count(run.t.audio()), 5 * clicks_per_step);
    // Backwards all the way round.
    for (int expected : {4, 3, 2, 1, 0}) {
        // The first step back goes from vehicle 0 to vehicle 4, the other end of the ring.
        ASSERT_TRUE(run.t.press("PrevVehicle"));
        EXPECT_EQ(run.vehicles_shown(), std::vector<int>{expected});
        EXPECT_EQ(run.stored_vehicle(), expected);
    }
    // The count runs on from the forward loop, so five steps each way make 10 clicks in the plain
    // variant and 0 in the wide one.
    EXPECT_EQ(click_count(run.t.audio()), 10 * clicks_per_step);
}

TEST_P(VehicleSelectionBoth, StepButtonsShrinkWhilePressed) {
    VehicleSelectionRun run(GetParam());
    for (const char* name : {"NextVehicle", "PrevVehicle"}) {
        SceneObject* button = run.t->find(name);
        ASSERT_TRUE(button->get_component<UiButton>()->press());
        EXPECT_EQ(button->local_scale(), glm::vec3(0.8F)) << name;
        ASSERT_TRUE(button->get_component<UiButton>()->release());
        EXPECT_EQ(button->local_scale(), glm::vec3(1.0F)) << name;
    }
}

TEST_P(VehicleSelectionBoth, AVehicleNotOwnedShowsItsPriceAndStaysStored) {
    VehicleSelectionRun run(GetParam());
    // One step back from vehicle 0 reaches vehicle 4, the dearest, which an empty store cannot
    // own.
    ASSERT_TRUE(run.t.press("PrevVehicle"));
    EXPECT_TRUE(run.shows_for_sale());
    EXPECT_EQ(run.text("PriceText"), "6000");
    EXPECT_EQ(run.stored_vehicle(), 4);
    // Play does nothing beyond its click, scaling and log line.
    run.t.log().clear();
    int clicks = click_count(run.t.audio());
    ASSERT_FALSE(run.t.press("Play"));  // hidden: the layout's button cannot be pressed
    // The hidden button refuses a press, so the handler is called directly to check its own
    // ownership test. It takes the object to scale as its argument, and any object that can be
    // found will do.
    run.screen().Play(*run.t->find("Vehicles"));
    EXPECT_TRUE(run.t.log().contains("vehicle no next 4"));
    EXPECT_EQ(click_count(run.t.audio()), clicks + 1);
    run.t.step_frames(1);
    EXPECT_EQ(run.t->screens().current(), index::kVehicleSelection);
    // Leaving keeps the vehicle that is not owned as the stored one.
    ASSERT_TRUE(run.t.press("Back"));
    run.t.step_frames(1);
    EXPECT_EQ(run.t->screens().current(), index::kLevelSelection);
    EXPECT_EQ(run.stored_vehicle(), 4);
}

// The two cases sit on either side of the limit for vehicle 2 at 3000: with 3000 the purchase
// succeeds and leaves 0, with 2999 it is refused.
struct PurchaseCase {
    const char* name;
    int cash_over_price;  // cash = price + this
    bool bought;
};

// The parameter holds the variant first and the cash case second; the order in Combine and in the
// name function must match.
class VehicleSelectionPurchase : public ::testing::TestWithParam<std::tuple<bool, PurchaseCase>> {};

TEST_P(VehicleSelectionPurchase, SucceedsAtThePriceAndIsRefusedOneBelowIt) {
    auto [wide, c] = GetParam();
    const int price = kPrices[2];
    VehicleSelectionRun run(wide, {{"cash", price + c.cash_over_price}});
    ASSERT_TRUE(run.t.press("NextVehicle"));
    ASSERT_TRUE(run.t.press("NextVehicle"));
    ASSERT_TRUE(run.shows_for_sale());
    EXPECT_EQ(run.text("PriceText"), std::to_string(price));
    // The snapshot is taken after the two steps because stepping stores the vehicle number. What
    // differs later can then only come from the buy button.
    std::map<std::string, std::int32_t> before = run.t.prefs().values();
    int clicks = click_count(run.t.audio());
    run.t.log().clear();

    ASSERT_TRUE(run.t.press("BuyBtn"));
    EXPECT_EQ(click_count(run.t.audio()), clicks + 1);
    if (c.bought) {
        // Cash starts at the price plus this difference, so paying the price leaves just the
        // difference.
        EXPECT_EQ(run.t.prefs().get_int(progress::kCash), c.cash_over_price);
        EXPECT_EQ(run.t.prefs().get_int(progress::vehicle_lock_key(2)), 1);
        EXPECT_EQ(run.text("CashText"), std::to_string(c.cash_over_price));
        EXPECT_TRUE(run.shows_owned());
        EXPECT_FALSE(run.shown("NoCashDialog"));
        ASSERT_TRUE(run.t.press("Play"));
        run.t.step_frames(1);
        EXPECT_EQ(run.t->screens().current(), index::kLevelScreen);
        EXPECT_EQ(run.t.prefs().get_int(progress::kVehicle), 2);
    } else {
        EXPECT_TRUE(run.t.log().contains("not enough cash"));
        // A refusal must leave the whole store as it was: no cash taken, no lock key written and
        // the chosen vehicle unchanged.
        EXPECT_EQ(run.t.prefs().values(), before);
        EXPECT_TRUE(run.shown("NoCashDialog"));
        EXPECT_TRUE(run.shows_for_sale());
        ASSERT_TRUE(run.t.press("okLockButton"));
        EXPECT_FALSE(run.shown("NoCashDialog"));
    }
}

// Two variants times two cash cases make four tests, with names such as W_CashOneBelowThePrice.
INSTANTIATE_TEST_SUITE_P(
    BothVariants, VehicleSelectionPurchase,
    ::testing::Combine(::testing::Bool(), ::testing::Values(PurchaseCase{"CashEqualToThePrice", 0, true},
                                                            PurchaseCase{"CashOneBelowThePrice", -1, false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "W_" : "Plain_") + std::get<1>(info.param).name;
    });

// Buying vehicle 1 takes 1500 from 5000 and leaves 3500. Going back to the level selection and
// forward again rebuilds the display from the store, so ownership, cash and choice must all have
// been saved.
TEST_P(VehicleSelectionBoth, ABoughtVehicleIsOwnedWhenTheScreenOpensAgain) {
    VehicleSelectionRun run(GetParam(), {{"cash", 5000}});
    ASSERT_TRUE(run.t.press("NextVehicle"));
    ASSERT_TRUE(run.t.press("BuyBtn"));
    ASSERT_TRUE(run.t.press("Back"));
    run.t.step_frames(2);
    ASSERT_TRUE(run.t.press("selectNextButton"));
    run.t.step_frames(2);
    ASSERT_EQ(run.t->screens().current(), index::kVehicleSelection);
    EXPECT_EQ(run.vehicles_shown(), std::vector<int>{1});
    // The step index is also restored from the stored vehicle rather than starting at 0.
    EXPECT_EQ(run.screen().step_index(), 1);
    EXPECT_TRUE(run.shows_owned());
    EXPECT_EQ(run.text("CashText"), "3500");
}

TEST_P(VehicleSelectionBoth, TheLockedDialogsBackdropShowsOnlyUntilItsFirstOk) {
    VehicleSelectionRun run(GetParam());
    // The image belongs to the outer object, which can be found even while the box is hidden. The
    // pointer is kept through the whole test because the box and the image are switched
    // separately: the second opening shows the box with the image still off.
    auto* backdrop = run.t->find("LockedDialoge")->get_component<UiImage>();
    ASSERT_TRUE(run.t.press("Locked"));
    EXPECT_TRUE(run.shown("LockedBox"));
    EXPECT_TRUE(backdrop->enabled());
    SceneObject* ok = run.t->find("lockedOKBtn");
    ASSERT_TRUE(ok->get_component<UiButton>()->press());
    EXPECT_EQ(ok->local_scale(), glm::vec3(0.8F));
    EXPECT_FALSE(run.shown("LockedBox"));
    EXPECT_FALSE(backdrop->enabled());
    ASSERT_TRUE(run.t.press("Locked"));
    EXPECT_TRUE(run.shown("LockedBox"));
    EXPECT_FALSE(backdrop->enabled());
    EXPECT_EQ(click_count(run.t.audio()), 0);
}

TEST_P(VehicleSelectionBoth, CycleSelectShowsAVehicleWithAClickButLeavesTheStepIndex) {
    VehicleSelectionRun run(GetParam());
    run.screen().CycleSelect(3);
    EXPECT_EQ(run.vehicles_shown(), std::vector<int>{3});
    EXPECT_EQ(run.stored_vehicle(), 3);
    EXPECT_TRUE(run.shows_for_sale());
    EXPECT_EQ(run.text("PriceText"), "4500");
    EXPECT_EQ(click_count(run.t.audio()), 1);
    // The display and the store have moved to vehicle 3, while the step index still holds the 0
    // from opening.
    EXPECT_EQ(run.screen().step_index(), 0);
    // A vehicle the holder does not have changes nothing.
    run.screen().CycleSelect(5);
    EXPECT_EQ(run.vehicles_shown(), std::vector<int>{3});
    EXPECT_EQ(run.stored_vehicle(), 3);
    EXPECT_TRUE(run.t.log().contains("CycleSelect: vehicle 5 is not one of the 5 vehicles; nothing changed"));
}

TEST_P(VehicleSelectionBoth, AStoredVehicleOutsideTheListOpensOnTheFirstWithAMessage) {
    // The values lie just past the end, just below the start and at the top of the integer range.
    // In each case the 0 is also written back to the store, and stepping on from it gives 1.
    for (int stored : {5, -1, 2147483647}) {
        VehicleSelectionRun run(GetParam(), {{"vehicle", stored}});
        EXPECT_TRUE(run.t.log().contains("stored vehicle " + std::to_string(stored) +
                                         " is not one of the 5 vehicles (0 to 4); showing vehicle 0"));
        EXPECT_EQ(run.vehicles_shown(), std::vector<int>{0});
        EXPECT_EQ(run.stored_vehicle(), 0);
        EXPECT_TRUE(run.shows_owned());
        ASSERT_TRUE(run.t.press("NextVehicle"));
        EXPECT_EQ(run.stored_vehicle(), 1);
    }
}

TEST_P(VehicleSelectionBoth, AVehicleWithoutAPriceIsNotSold) {
    VehicleSelectionRun run(GetParam(), {{"cash", 100000}});
    // Three prices remain, for vehicles 0 to 2. The list is cut after the screen has opened, so it
    // takes effect when the next step displays vehicle 4.
    run.screen().vehicleprices.resize(3);
    ASSERT_TRUE(run.t.press("PrevVehicle"));
    EXPECT_TRUE(run.t.log().contains("vehicle 4 has no entry in vehicleprices (3 entries); it has no price"));
    ASSERT_TRUE(run.t.press("BuyBtn"));
    EXPECT_TRUE(run.t.log().contains("vehicle 4 is not for sale; nothing bought"));
    // Cash of 100000 would cover any price in the list, so the refusal comes from the missing
    // price and not from a lack of money.
    EXPECT_EQ(run.t.prefs().get_int(progress::kCash), 100000);
    EXPECT_FALSE(run.t.prefs().has_key(progress::vehicle_lock_key(4)));
}

TEST_P(VehicleSelectionBoth, GetFreeCashOnlyClicks) {
    VehicleSelectionRun run(GetParam(), {{"cash", 10}});
    // Opening the screen stores values of its own, so the snapshot is taken after it and the
    // comparison covers the button alone.
    std::map<std::string, std::int32_t> before = run.t.prefs().values();
    ASSERT_TRUE(run.t.press("GetFreeCash"));
    EXPECT_EQ(click_count(run.t.audio()), 1);
    EXPECT_EQ(run.t.prefs().values(), before);
}

// Each shared test runs once per variant, and the parameter is turned into the class name so that
// a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Variants, VehicleSelectionBoth, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "vehicleSelectionW" : "vehicleSelection");
});

}  // namespace
}  // namespace convoy
