/*
 * Checks the AppLovin listener's reaction to the network's callbacks: the log lines it writes, the
 * loads it requests, the flags it moves and the rewards it pays. Some tests run a whole ad life
 * through the simulated SDK, from start-up to fill, show and hide, stepping a frame after each
 * stage; others emit a callback directly and read the effect at once. Loads are judged by counting
 * the SDK's recorded calls, which add up over a test, and bindings by comparing handler counts
 * with and without the listener. A parameterised table runs each callback with logging on and off.
 */
#include "ads/listeners/applovin_custom_events.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::count;
using testing::kMaxBanner;
using testing::kMaxInterstitial;
using testing::kMaxMrec;
using testing::kMaxRewarded;

// The listener writes this line whenever it is enabled, even with logging off, so a test that
// inspects the log must clear it or count it.
constexpr const char* kEnableLine = "applovin custom event registered in onenable";
// This line can appear while debug logging is off, so the checks for silence have to allow it.
constexpr const char* kAccessorLine = "instance already exist********";

// The number of handlers bound to each of the nineteen callbacks, in the network's order.
std::vector<std::size_t> bound_counts(MaxCallbacks& cb) {
    // The counts are compared as whole vectors, and the position of a mismatch tells which
    // callback was bound too often or not at all. A new callback belongs in this list, or its
    // binding goes unchecked.
    return {cb.on_sdk_initialized.size(),
            cb.on_banner_loaded.size(),
            cb.on_banner_load_failed.size(),
            cb.on_mrec_loaded.size(),
            cb.on_mrec_load_failed.size(),
            cb.on_interstitial_loaded.size(),
            cb.on_interstitial_load_failed.size(),
            cb.on_interstitial_displayed.size(),
            cb.on_interstitial_clicked.size(),
            cb.on_interstitial_hidden.size(),
            cb.on_interstitial_display_failed.size(),
            cb.on_rewarded_loaded.size(),
            cb.on_rewarded_load_failed.size(),
            cb.on_rewarded_displayed.size(),
            cb.on_rewarded_clicked.size(),
            cb.on_rewarded_revenue_paid.size(),
            cb.on_rewarded_hidden.size(),
            cb.on_rewarded_display_failed.size(),
            cb.on_rewarded_received_reward.size()};
}

class ApplovinListenerTest : public testing::AdsFixture {
protected:
    void SetUp() override {
        build();
        // The listener is added after build() and is enabled from the start, so its enabling line
        // is in the log before any test body runs.
        listener = &t->create_object("ApplovinCustomEvents").add_component<ApplovinCustomEvents>();
        t.step_frames(1);
    }
    // Starts AppLovin through the ad layer's start-up; the listener makes the first loads.
    void start_applovin() {
        ads->SetGDPRActivation(true);
        // Completing the start is a separate step from asking for it. The initialised callback has
        // been handled once the frame below has passed, and by then one load of each format is
        // pending.
        ASSERT_TRUE(applovin.complete_start());
        t.step_frames(1);
    }
    // A loaded full-screen ad of `unit`, shown (its display still to come).
    void shown(MaxFormat format, const std::string& unit) {
        // A load for the unit must already be pending, from start-up or from the previous ad's
        // end, or the fill is refused and the assertion stops this helper.
        ASSERT_TRUE(applovin.fill(format, unit));
        t.step_frames(1);
        if (format == MaxFormat::kInterstitial) {
            applovin.show_interstitial(unit);
        } else {
            applovin.show_rewarded_ad(unit);
        }
        // After this frame the ad still counts as neither displayed nor failed, which lets the
        // caller choose display() or fail_display().
        t.step_frames(1);
    }
    // The total covers the whole test so far and is never reset, so later expectations include the
    // first loads made at start-up.
    std::size_t loads(const char* op) { return count(applovin.calls(), op); }
    ApplovinCustomEvents* listener = nullptr;
};

TEST_F(ApplovinListenerTest, EnablingWritesItsLineAlwaysAndBindsEachCallbackOnce) {
    EXPECT_TRUE(t.log().contains(kEnableLine)) << "written with logging off";

    // The line written during SetUp is removed, which makes the final count of two stand for the
    // two enablings below.
    t.log().clear();
    listener->set_enabled(false);
    // The ad layer has observers of its own, so the baseline is measured with the listener
    // disabled instead of being assumed to be zero.
    const auto layer_only = bound_counts(applovin.callbacks());  // the ad layer's own observers
    EXPECT_TRUE(t.log().lines().empty()) << "disabling writes nothing";

    listener->set_enabled(true);
    EXPECT_EQ(bound_counts(applovin.callbacks()), testing::plus(layer_only, 1));
    listener->set_enabled(false);
    listener->set_enabled(true);
    // A second round of disabling and enabling gives the same counts. If disabling left a handler
    // behind, some entry would be two above the baseline.
    EXPECT_EQ(bound_counts(applovin.callbacks()), testing::plus(layer_only, 1));
    EXPECT_EQ(t.log().count(kEnableLine), 2U) << "one line per enabling";
}

TEST_F(ApplovinListenerTest, WhileDisabledNoCallbackChangesAnything) {
    listener->set_enabled(false);
    // The ad layer's observers are still bound here, so the zeros below also show that they do not
    // set the flag, request a load or pay.
    applovin.callbacks().on_banner_loaded.emit(kMaxBanner, MaxAdInfo{kMaxBanner});
    applovin.callbacks().on_interstitial_hidden.emit(kMaxInterstitial, MaxAdInfo{kMaxInterstitial});
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    applovin.callbacks().on_rewarded_received_reward.emit(kMaxRewarded, MaxReward{}, MaxAdInfo{kMaxRewarded});
    EXPECT_FALSE(ads->ApplovinBannerLoaded);
    EXPECT_EQ(loads("interstitial.load"), 0U);
    EXPECT_EQ(paid, 0);
}

TEST_F(ApplovinListenerTest, SdkStartMakesTheFirstLoadsOfAllFourFormats) {
    start_applovin();
    EXPECT_EQ(loads("banner.create"), 1U);
    EXPECT_EQ(loads("mrec.create"), 1U);
    EXPECT_EQ(loads("interstitial.load"), 1U);
    EXPECT_EQ(loads("rewarded.load"), 1U);
    const auto& calls = applovin.calls();
    std::vector<std::string> order;
    for (const auto& c : calls) {
        // The call record holds other operations too, so these four are picked out before the
        // order is compared.
        if (c.op == "banner.create" || c.op == "mrec.create" || c.op == "interstitial.load" ||
            c.op == "rewarded.load") {
            order.push_back(c.op);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"banner.create", "mrec.create", "interstitial.load",
                                               "rewarded.load"}));
}

// Each callback with the line it writes while logging is on and the loads it leads to.
struct HandlerCase {
    const char* name;
    // The callback is stored as a function because each one takes different arguments; a row
    // carries its own and needs nothing but the callback set.
    std::function<void(MaxCallbacks&)> emit;
    const char* line;
    // Exact totals, not minimums: the cases do not start the SDK first, so both counters are at
    // zero when the callback is emitted.
    std::size_t interstitial_loads;
    std::size_t rewarded_loads;
};

std::vector<HandlerCase> handler_cases() {
    // The lambdas capture these values by copy, since the locals are gone by the time a test calls
    // them.
    const MaxAdInfo inter{kMaxInterstitial};
    const MaxAdInfo rewarded{kMaxRewarded};
    const MaxErrorInfo error{204, "No fill"};
    // A row expects a load where a full-screen ad has ended, by being hidden or failing to
    // display, and for the SDK start, which requests both formats. Load failures expect none. The
    // medium rectangle shares the banner's wording, so its loaded line is told apart by the unit
    // name alone.
    return {
        {"Initialised", [](MaxCallbacks& cb) { cb.on_sdk_initialized.emit(MaxSdkConfiguration{}); },
         "Applovin Sdk Initialized ", 1, 1},
        {"BannerLoaded",
         [](MaxCallbacks& cb) { cb.on_banner_loaded.emit(kMaxBanner, MaxAdInfo{kMaxBanner}); },
         "Applovin Banner Loaded : max-banner", 0, 0},
        {"BannerFailed", [error](MaxCallbacks& cb) { cb.on_banner_load_failed.emit(kMaxBanner, error); },
         "Applovin Banner Loaded Failed : No fill", 0, 0},
        {"MrecLoaded", [](MaxCallbacks& cb) { cb.on_mrec_loaded.emit(kMaxMrec, MaxAdInfo{kMaxMrec}); },
         "Applovin Banner Loaded : max-mrec", 0, 0},
        {"MrecFailed",
         [](MaxCallbacks& cb) {
             // A different message from the shared error shows that the line repeats the text of
             // the error it was given.
             cb.on_mrec_load_failed.emit(kMaxMrec, MaxErrorInfo{3, "gone"});
         },
         "Applovin Banner Loaded Failed : gone", 0, 0},
        {"InterLoaded",
         [inter](MaxCallbacks& cb) { cb.on_interstitial_loaded.emit(kMaxInterstitial, inter); },
         "Applovin Interstitial Loaded ", 0, 0},
        {"InterLoadFailed",
         [error](MaxCallbacks& cb) { cb.on_interstitial_load_failed.emit(kMaxInterstitial, error); },
         "Applovin Interstitial Loaded failed : 0", 0, 0},
        {"InterDisplayed",
         [inter](MaxCallbacks& cb) { cb.on_interstitial_displayed.emit(kMaxInterstitial, inter); },
         "Applovin Interstitial Display ", 0, 0},
        {"InterClicked",
         [inter](MaxCallbacks& cb) { cb.on_interstitial_clicked.emit(kMaxInterstitial, inter); },
         "Applovin Interstitial clicked ", 0, 0},
        {"InterHidden",
         [inter](MaxCallbacks& cb) { cb.on_interstitial_hidden.emit(kMaxInterstitial, inter); },
         "Applovin Interstitial hidden ", 1, 0},
        {"InterDisplayFailed",
         [inter, error](MaxCallbacks& cb) {
             cb.on_interstitial_display_failed.emit(kMaxInterstitial, error, inter);
         },
         "Applovin Interstitial failed to Display ", 1, 0},
        {"RewardedLoaded",
         [rewarded](MaxCallbacks& cb) { cb.on_rewarded_loaded.emit(kMaxRewarded, rewarded); },
         "Applovin Rewarded Ad loaded succesfully : max-rewarded", 0, 0},
        {"RewardedLoadFailed",
         [error](MaxCallbacks& cb) { cb.on_rewarded_load_failed.emit(kMaxRewarded, error); },
         "Applovin Rewarded Ad loade failed : max-rewarded", 0, 0},
        {"RewardedDisplayed",
         [rewarded](MaxCallbacks& cb) { cb.on_rewarded_displayed.emit(kMaxRewarded, rewarded); },
         "Applovin Rewarded Ad is displayed : max-rewarded", 0, 0},
        {"RewardedClicked",
         [rewarded](MaxCallbacks& cb) { cb.on_rewarded_clicked.emit(kMaxRewarded, rewarded); },
         "Applovin Rewarded Ad clicked : max-rewarded", 0, 0},
        {"RevenuePaid",
         [rewarded](MaxCallbacks& cb) { cb.on_rewarded_revenue_paid.emit(kMaxRewarded, rewarded); },
         "Applovin Rewarded Ad paid : max-rewarded", 0, 0},
        {"RewardedHidden",
         [rewarded](MaxCallbacks& cb) { cb.on_rewarded_hidden.emit(kMaxRewarded, rewarded); },
         "Applovin Rewarded Ad hidden : max-rewarded", 0, 1},
        {"RewardedDisplayFailed",
         [rewarded, error](MaxCallbacks& cb) {
             cb.on_rewarded_display_failed.emit(kMaxRewarded, error, rewarded);
         },
         "Applovin Rewarded Ad failed to display : max-rewarded", 0, 1},
        {"RewardReceived",
         [rewarded](MaxCallbacks& cb) {
             cb.on_rewarded_received_reward.emit(kMaxRewarded, MaxReward{}, rewarded);
         },
         "Applovin Rewarded Ad reward recieved : max-rewarded", 0, 0},
    };
}

// Inherits the fixture for the scene and the parameter interface for the data: 19 rows times two
// logging states make 38 tests.
class ApplovinHandler : public ApplovinListenerTest,
                        public ::testing::WithParamInterface<std::tuple<HandlerCase, bool>> {};

TEST_P(ApplovinHandler, WritesItsLineOnlyWithLoggingOnAndActsEitherWay) {
    const auto& [c, logging] = GetParam();
    ads->debugLogEnable = logging;
    // SetUp has already written the enabling line, which would fail the loop below when logging is
    // off.
    t.log().clear();
    // No frame is stepped, because the listener acts inside emit. What is checked next is
    // therefore the direct effect of this one callback.
    c.emit(applovin.callbacks());
    // One comparison covers both states: the line must be present with logging on and absent with
    // it off.
    EXPECT_EQ(t.log().contains(c.line), logging);
    if (!logging) {
        for (const auto& line : t.log().lines()) {
            EXPECT_EQ(line, kAccessorLine) << "only the accessor's line is written with logging off";
        }
    }
    // These counts are checked for both logging states, so a request placed inside the logging
    // branch would fail the _LogOff half.
    EXPECT_EQ(loads("interstitial.load"), c.interstitial_loads);
    EXPECT_EQ(loads("rewarded.load"), c.rewarded_loads);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, ApplovinHandler,
                         ::testing::Combine(::testing::ValuesIn(handler_cases()), ::testing::Bool()),
                         [](const auto& info) {
                             // Test names must be unique and free of spaces, so the row's name is
                             // joined to the logging state, as in InterHidden_LogOff.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_LogOn" : "_LogOff");
                         });

TEST_F(ApplovinListenerTest, BannerAndMediumRectangleFlagsFollowTheirOwnLoadsOnly) {
    start_applovin();
    ASSERT_TRUE(applovin.fill(MaxFormat::kBanner, kMaxBanner));
    ASSERT_TRUE(applovin.fill(MaxFormat::kMrec, kMaxMrec));
    t.step_frames(1);
    EXPECT_TRUE(ads->ApplovinBannerLoaded);
    EXPECT_TRUE(ads->Applovin_mRecBannerLoaded);

    // Requesting the medium rectangle again gives the SDK a pending load to fail; the earlier one
    // was used up by the fill.
    ads->InitializeMRecAds_Applovin();
    ASSERT_TRUE(applovin.fail(MaxFormat::kMrec, kMaxMrec));
    t.step_frames(1);
    EXPECT_FALSE(ads->Applovin_mRecBannerLoaded);
    EXPECT_TRUE(ads->ApplovinBannerLoaded) << "a medium-rectangle failure leaves the banner alone";

    // Both formats are requested again with the flags in opposite states: the banner's is true and
    // the medium rectangle's false. Both outcomes arrive in the same frame and must swap them.
    ads->Initialize_Banner_Applovin();
    ads->InitializeMRecAds_Applovin();
    ASSERT_TRUE(applovin.fill(MaxFormat::kMrec, kMaxMrec));
    ASSERT_TRUE(applovin.fail(MaxFormat::kBanner, kMaxBanner));
    t.step_frames(1);
    EXPECT_FALSE(ads->ApplovinBannerLoaded);
    EXPECT_TRUE(ads->Applovin_mRecBannerLoaded) << "a banner failure leaves the medium rectangle alone";
}

TEST_F(ApplovinListenerTest, HiddenOrUndisplayableFullScreenAdsRequestTheNextOfTheirFormat) {
    start_applovin();
    shown(MaxFormat::kInterstitial, kMaxInterstitial);
    ASSERT_TRUE(applovin.display(MaxFormat::kInterstitial, kMaxInterstitial));
    t.step_frames(1);
    ASSERT_TRUE(applovin.hide(MaxFormat::kInterstitial, kMaxInterstitial));
    t.step_frames(1);
    // The first load came from start-up and the second from the hide.
    EXPECT_EQ(loads("interstitial.load"), 2U);

    // This ad is filled from the load that the hide just requested, so the steps depend on each
    // other. The failed display then brings the count from two to three.
    shown(MaxFormat::kInterstitial, kMaxInterstitial);
    ASSERT_TRUE(applovin.fail_display(MaxFormat::kInterstitial, kMaxInterstitial));
    t.step_frames(1);
    EXPECT_EQ(loads("interstitial.load"), 3U);

    shown(MaxFormat::kRewarded, kMaxRewarded);
    ASSERT_TRUE(applovin.display(MaxFormat::kRewarded, kMaxRewarded));
    t.step_frames(1);
    ASSERT_TRUE(applovin.hide(MaxFormat::kRewarded, kMaxRewarded));
    t.step_frames(1);
    // The rewarded format repeats the pattern with its own counter: one at start-up, two after the
    // hide, three after the failed display.
    EXPECT_EQ(loads("rewarded.load"), 2U);

    shown(MaxFormat::kRewarded, kMaxRewarded);
    ASSERT_TRUE(applovin.fail_display(MaxFormat::kRewarded, kMaxRewarded));
    t.step_frames(1);
    EXPECT_EQ(loads("rewarded.load"), 3U);
    EXPECT_EQ(loads("interstitial.load"), 3U) << "rewarded callbacks request no interstitial";
}

TEST_F(ApplovinListenerTest, FailedLoadsAreOnlyLogged) {
    start_applovin();
    ASSERT_TRUE(applovin.fail(MaxFormat::kInterstitial, kMaxInterstitial));
    ASSERT_TRUE(applovin.fail(MaxFormat::kRewarded, kMaxRewarded));
    t.step_frames(1);
    // The count stays at the one start-up load. A failed load does not request another, so nothing
    // here loops while the network has no ad.
    EXPECT_EQ(loads("interstitial.load"), 1U);
    EXPECT_EQ(loads("rewarded.load"), 1U);
}

TEST_F(ApplovinListenerTest, ReceivedRewardPaysOnceOnlyWithASubscriber) {
    ads->debugLogEnable = true;
    start_applovin();
    shown(MaxFormat::kRewarded, kMaxRewarded);
    t.log().clear();
    ASSERT_TRUE(applovin.reward(kMaxRewarded));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("Applovin Rewarded Ad reward recieved : max-rewarded"));
    // Nobody is subscribed yet, so the reward is logged as received but no completion is
    // announced.
    EXPECT_FALSE(t.log().contains("Applovin Rewarded Video Ad complete event called"));

    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] {
        ++paid;
        // The subscriber writes to the same log, which lets the order of the raise and the
        // listener's own line be read from positions.
        t->log().write("paid");
    });
    t.log().clear();
    ASSERT_TRUE(applovin.reward(kMaxRewarded, MaxReward{"gems", 0}));
    t.step_frames(1);
    EXPECT_EQ(paid, 1) << "the label and amount do not matter";
    const long received = t.log().find("Applovin Rewarded Ad reward recieved : max-rewarded");
    const long called = t.log().find("Applovin Rewarded Video Ad complete event called");
    // With the first position known to be valid, the two strict comparisons also prove that the
    // later lines exist.
    ASSERT_GE(received, 0);
    EXPECT_LT(received, called);
    EXPECT_LT(called, t.log().find("paid")) << "the line comes before the raise";

    ads->debugLogEnable = false;
    // The subscription is still alive, so this reward adds to the earlier payment and the total
    // becomes two.
    ASSERT_TRUE(applovin.reward(kMaxRewarded));
    t.step_frames(1);
    EXPECT_EQ(paid, 2) << "logging off still pays";
}

TEST_F(ApplovinListenerTest, EveryEnabledListenerHandlesEveryCallback) {
    t->create_object("SecondApplovinListener").add_component<ApplovinCustomEvents>();
    t.step_frames(1);
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    // The SDK was not started, so no load precedes this one. Two listeners handle one callback
    // each in full, which gives two requests here and two payouts below.
    applovin.callbacks().on_interstitial_hidden.emit(kMaxInterstitial, MaxAdInfo{kMaxInterstitial});
    applovin.callbacks().on_rewarded_received_reward.emit(kMaxRewarded, MaxReward{}, MaxAdInfo{kMaxRewarded});
    EXPECT_EQ(loads("interstitial.load"), 2U);
    EXPECT_EQ(paid, 2);
}

TEST_F(ApplovinListenerTest, DestroyedListenerLeavesNoHandlerBehind) {
    const auto with_listener = bound_counts(applovin.callbacks());
    listener->object().destroy();
    t.step_frames(1);
    // The difference is added to the smaller side: each count after destruction, plus one, must
    // equal the count taken while the listener was alive.
    EXPECT_EQ(testing::plus(bound_counts(applovin.callbacks()), 1), with_listener);
}

TEST_F(ApplovinListenerTest, WithoutTheSdkEnablingOnlyWritesItsLineAndDisablingTouchesNothing) {
    // The first listener is still bound to the SDK that goes away here; its disable must
    // forget those bindings rather than reach into the dead SDK (ASan checks this).
    t->services().remove<AppLovinSdk>();
    auto& lonely = t->create_object("Lonely").add_component<ApplovinCustomEvents>();
    t.step_frames(1);
    lonely.set_enabled(false);
    lonely.set_enabled(true);
    // The log is not cleared in this test. One line dates from SetUp, one from creating this
    // listener and one from enabling it again, which makes three.
    EXPECT_EQ(t.log().count(kEnableLine), 3U);
    listener->set_enabled(false);
    listener->set_enabled(true);
    EXPECT_EQ(t.log().count(kEnableLine), 4U);
}

}  // namespace
}  // namespace convoy
