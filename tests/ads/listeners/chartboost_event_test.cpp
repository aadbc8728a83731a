/*
 * Checks the Chartboost listener: which delegates it binds, what it logs, when it caches the next
 * interstitial and how it answers the SDK's display questions. Delegate calls are mostly staged on
 * the simulated SDK and take effect when a frame is stepped, while the questions are asked
 * directly and answered at once. Caching is judged from the SDK's recorded calls, and binding from
 * handler counts compared with the ad layer's own observers. A table runs the delegates with
 * logging on and off, and the remaining tests cover a whole ad life, several listeners and a
 * disabled one.
 */
#include "ads/listeners/chartboost_event.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::count;

// The one line that the table test accepts while logging is off.
constexpr const char* kAccessorLine = "instance already exist********";

// Gives the handler count of each of the nineteen delegates in a fixed order, including the two
// display questions. Comparing whole vectors catches a delegate that was left out as well as one
// bound twice.
std::vector<std::size_t> bound_counts(ChartboostDelegates& d) {
    return {d.did_initialize.size(),
            d.did_fail_to_load_interstitial.size(),
            d.did_dismiss_interstitial.size(),
            d.did_close_interstitial.size(),
            d.did_click_interstitial.size(),
            d.did_cache_interstitial.size(),
            d.should_display_interstitial.size(),
            d.did_display_interstitial.size(),
            d.did_fail_to_record_click.size(),
            d.did_fail_to_load_rewarded_video.size(),
            d.did_dismiss_rewarded_video.size(),
            d.did_close_rewarded_video.size(),
            d.did_click_rewarded_video.size(),
            d.did_cache_rewarded_video.size(),
            d.should_display_rewarded_video.size(),
            d.did_complete_rewarded_video.size(),
            d.did_display_rewarded_video.size(),
            d.did_pause_click_for_confirmation.size(),
            d.will_display_video.size()};
}

class ChartboostListenerTest : public testing::AdsFixture {
protected:
    void SetUp() override {
        build();
        // Becoming enabled also makes this component ChartboostEvent::instance, which the tests
        // rely on from their first line.
        listener = &t->create_object("ChartboostEvent").add_component<ChartboostEvent>();
        t.step_frames(1);
    }
    // Counts cache requests at any location, including those a test makes itself through shown().
    std::size_t caches() { return count(chartboost.calls(), "interstitial.cache"); }
    // A cached interstitial at `location`, shown through the SDK.
    void shown(const std::string& location) {
        // Caching here calls the SDK directly and so adds one to caches() before the listener has
        // done anything. The fill needs this pending request.
        chartboost.cache_interstitial(location);
        ASSERT_TRUE(chartboost.fill(location));
        t.step_frames(1);
        chartboost.show_interstitial(location);
        t.step_frames(1);
    }
    ChartboostEvent* listener = nullptr;
};

TEST_F(ChartboostListenerTest, BindsEachDelegateOnceWhileEnabledAndBecomesInstance) {
    EXPECT_EQ(ChartboostEvent::instance.get(), listener);
    listener->set_enabled(false);
    const auto layer_only = bound_counts(chartboost.delegates());  // the ad layer's own observers
    listener->set_enabled(true);
    // Each delegate gains exactly one handler over the baseline, even those the ad layer already
    // observes.
    EXPECT_EQ(bound_counts(chartboost.delegates()), testing::plus(layer_only, 1));
    listener->set_enabled(false);
    listener->set_enabled(true);
    EXPECT_EQ(bound_counts(chartboost.delegates()), testing::plus(layer_only, 1));
    // The log has not been cleared since SetUp, so this also covers the first enabling.
    EXPECT_TRUE(t.log().lines().empty()) << "enabling and disabling write nothing";
}

// Each delegate call with the line it writes while logging is on and the caches it leads to.
struct DelegateCase {
    const char* name;
    // Staged on the SDK by the test instead of being called directly, so it has to be callable
    // after the table's builder has returned.
    std::function<void(ChartboostDelegates&)> call;
    const char* line;  // null: the call writes nothing
    // The exact number of cache requests that one call leads to, counted from zero because neither
    // SetUp nor staging makes any.
    std::size_t caches;
};

std::vector<DelegateCase> delegate_cases() {
    // Caching follows the end of an interstitial, dismissed or closed, and no other row. The
    // rewarded counterparts expect none. The initialise delegate has two rows, one for each value,
    // and the two display questions are missing because they return an answer; they have their own
    // test.
    return {
        {"Initialised", [](ChartboostDelegates& d) { d.did_initialize.emit(true); },
         "ChartBoost didInitialize: True", 0},
        {"InitialiseFailed", [](ChartboostDelegates& d) { d.did_initialize.emit(false); },
         "ChartBoost didInitialize: False", 0},
        {"InterLoadFailed",
         [](ChartboostDelegates& d) {
             // The error appears in the line by its name without the leading k: kNoAdFound becomes
             // NoAdFound.
             d.did_fail_to_load_interstitial.emit("Default", ChartboostImpressionError::kNoAdFound);
         },
         "ChartBoost didFailToLoadInterstitial: NoAdFound at location Default", 0},
        {"InterDismissed", [](ChartboostDelegates& d) { d.did_dismiss_interstitial.emit("Default"); },
         "ChartBoost didDismissInterstitial: Default", 1},
        {"InterClosedElsewhere",
         [](ChartboostDelegates& d) { d.did_close_interstitial.emit("Level Complete"); },
         "ChartBoost didCloseInterstitial: Level Complete", 1},
        {"InterClicked", [](ChartboostDelegates& d) { d.did_click_interstitial.emit("Default"); },
         "ChartBoost didClickInterstitial: Default", 0},
        {"InterCached", [](ChartboostDelegates& d) { d.did_cache_interstitial.emit("Default"); },
         "ChartBoost didCacheInterstitial: Default", 0},
        {"InterDisplayed", [](ChartboostDelegates& d) { d.did_display_interstitial.emit("Default"); },
         "ChartBoost didDisplayInterstitial: Default", 0},
        {"ClickNotRecorded",
         [](ChartboostDelegates& d) {
             d.did_fail_to_record_click.emit("Default", ChartboostClickError::kUriInvalid);
         },
         "ChartBoost didFailToRecordClick: UriInvalid at location: Default", 0},
        {"RewardedLoadFailed",
         [](ChartboostDelegates& d) {
             d.did_fail_to_load_rewarded_video.emit("Default", ChartboostImpressionError::kNetworkFailure);
         },
         "ChartBoost didFailToLoadRewardedVideo: NetworkFailure at location Default", 0},
        {"RewardedDismissed", [](ChartboostDelegates& d) { d.did_dismiss_rewarded_video.emit("Default"); },
         "ChartBoost didDismissRewardedVideo: Default", 0},
        {"RewardedClosed", [](ChartboostDelegates& d) { d.did_close_rewarded_video.emit("Default"); },
         "ChartBoost didCloseRewardedVideo: Default", 0},
        {"RewardedClicked", [](ChartboostDelegates& d) { d.did_click_rewarded_video.emit("Default"); },
         "ChartBoost didClickRewardedVideo: Default", 0},
        {"RewardedCached", [](ChartboostDelegates& d) { d.did_cache_rewarded_video.emit("Default"); },
         "ChartBoost didCacheRewardedVideo: Default", 0},
        {"RewardedCompleted",
         [](ChartboostDelegates& d) { d.did_complete_rewarded_video.emit("Default", 25); },
         "ChartBoost didCompleteRewardedVideo: reward 25 at location Default", 0},
        {"RewardedDisplayed", [](ChartboostDelegates& d) { d.did_display_rewarded_video.emit("Default"); },
         "ChartBoost didDisplayRewardedVideo: Default", 0},
        {"PauseClick", [](ChartboostDelegates& d) { d.did_pause_click_for_confirmation.emit(); }, nullptr, 0},
        {"WillDisplayVideo", [](ChartboostDelegates& d) { d.will_display_video.emit("Default"); },
         "ChartBoost willDisplayVideo: Default", 0},
    };
}

// 18 rows times two logging states give 36 tests, each with a fresh scene and its own call record.
class ChartboostDelegate : public ChartboostListenerTest,
                           public ::testing::WithParamInterface<std::tuple<DelegateCase, bool>> {};

TEST_P(ChartboostDelegate, WritesItsLineOnlyWithLoggingOnAndActsEitherWay) {
    const auto& [c, logging] = GetParam();
    ads->debugLogEnable = logging;
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    t.log().clear();
    // Staging leaves the call waiting, and the frame below delivers it. Reading the log or the
    // caches before that frame would find nothing.
    chartboost.stage(c.call);
    t.step_frames(1);
    for (const auto& line : t.log().lines()) {
        // A line counts as the listener's own if it starts with this prefix. Such a line must be
        // the exact expected one and is allowed only with logging on, so a row with a null line
        // fails on any of them. Other lines are ignored while logging is on.
        if (line.rfind("ChartBoost", 0) == 0) {
            EXPECT_TRUE(logging && c.line != nullptr && line == c.line) << line;
        } else if (!logging) {
            EXPECT_EQ(line, kAccessorLine) << "with logging off only the accessor writes";
        }
    }
    // The guard keeps a null pointer out of the search; for such a row the loop above has done the
    // checking.
    if (c.line != nullptr) {
        EXPECT_EQ(t.log().contains(c.line), logging);
    }
    EXPECT_EQ(caches(), c.caches);
    // The InterClosedElsewhere row closes an ad at "Level Complete", yet the new request must name
    // the default location and not the one that closed.
    for (const auto& call : calls_named(chartboost.calls(), "interstitial.cache")) {
        EXPECT_EQ(call.arg("location"), kChartboostDefaultLocation) << "always the default location";
    }
    // This covers the completed rewarded video as well: its reward of 25 is logged, but the payout
    // event is not raised.
    EXPECT_EQ(paid, 0) << "nothing pays through Chartboost";
}

INSTANTIATE_TEST_SUITE_P(Delegates, ChartboostDelegate,
                         ::testing::Combine(::testing::ValuesIn(delegate_cases()), ::testing::Bool()),
                         [](const auto& info) {
                             // Builds names such as InterDismissed_LogOn, since a test name may
                             // not contain spaces.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_LogOn" : "_LogOff");
                         });

TEST_F(ChartboostListenerTest, ShouldDisplayQuestionsAreAnsweredYesWhateverTheLogging) {
    for (bool logging : {false, true}) {
        ads->debugLogEnable = logging;
        // Clearing on each pass keeps lines of one logging state from counting for the other.
        t.log().clear();
        // A question returns its answer to the SDK directly, so no frame is needed, and the log
        // line is there as soon as ask() returns.
        EXPECT_TRUE(chartboost.delegates().should_display_interstitial.ask("Main Menu"));
        EXPECT_TRUE(chartboost.delegates().should_display_rewarded_video.ask("Default"));
        EXPECT_EQ(t.log().contains("ChartBoost shouldDisplayInterstitial @Main Menu : True"), logging);
        EXPECT_EQ(t.log().contains("ChartBoost shouldDisplayRewardedVideo @Default : True"), logging);
    }
}

TEST_F(ChartboostListenerTest, DismissedInterstitialIsCachedAgainAtTheDefaultLocation) {
    ads->debugLogEnable = true;
    shown(kChartboostDefaultLocation);
    // Showing through the SDK asks the listener first, so this line proves that the question was
    // put during a real show and not just by a direct call.
    EXPECT_TRUE(t.log().contains("ChartBoost shouldDisplayInterstitial @Default : True"));
    EXPECT_TRUE(t.log().contains("ChartBoost didDisplayInterstitial: Default"));
    // shown() has already made a cache request of its own, so the expectation is relative to this
    // count.
    const std::size_t before = caches();
    // One dismissal makes the SDK report both a dismiss and a close, and the listener caches on
    // each. A change to either handler alters the total below.
    ASSERT_TRUE(chartboost.dismiss(kChartboostDefaultLocation));
    t.step_frames(1);
    EXPECT_EQ(caches(), before + 2) << "one for the dismiss, one for the close";
    EXPECT_EQ(chartboost.delegates().did_dismiss_interstitial.size(), 2U) << "the listener and the ad layer";
}

TEST_F(ChartboostListenerTest, EveryEnabledListenerCachesAndTheLastBecomesInstance) {
    // Taken with one listener alive, so that the last check can show the second left nothing
    // bound.
    const auto with_one = bound_counts(chartboost.delegates());
    auto& second = t->create_object("ChartboostEvent2").add_component<ChartboostEvent>();
    t.step_frames(1);
    EXPECT_EQ(ChartboostEvent::instance.get(), &second);
    // Both listeners are enabled and handle the same call. Being the instance does not decide who
    // reacts, so two requests follow.
    chartboost.stage([](ChartboostDelegates& d) { d.did_dismiss_interstitial.emit("Default"); });
    t.step_frames(1);
    EXPECT_EQ(caches(), 2U);
    second.object().destroy();
    t.step_frames(1);
    // The first listener is still alive and enabled here, but it does not become the instance
    // again; the pointer reads as null.
    EXPECT_EQ(ChartboostEvent::instance.get(), nullptr) << "a destroyed listener is no instance";
    EXPECT_EQ(bound_counts(chartboost.delegates()), with_one);
}

TEST_F(ChartboostListenerTest, DisabledListenerIgnoresDelegatesAndAsksNothing) {
    listener->set_enabled(false);
    chartboost.stage([](ChartboostDelegates& d) { d.did_close_interstitial.emit("Default"); });
    t.step_frames(1);
    EXPECT_EQ(caches(), 0U);
    // The ad layer does not bind this question itself, so with the listener disabled nobody is
    // left to answer it.
    EXPECT_EQ(chartboost.delegates().should_display_interstitial.size(), 0U);
}

}  // namespace
}  // namespace convoy
