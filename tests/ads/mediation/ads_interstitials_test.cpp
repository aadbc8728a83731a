/*
 * Checks how the ad manager picks an interstitial: the first network, then the second, then one
 * drawn at random. A call waits in real time before trying anything, so tests step the clock past
 * the wait and then count requests and shows in each SDK. What is left of the chain is kept in
 * secondPriorityAd and temp_SecondPriority, which outlive a call and shape the next one. Several
 * tests therefore make calls in a deliberate sequence on one manager.
 */
#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::AdsFixture;
using testing::count;

class AdsInterstitials : public AdsFixture {
protected:
    void SetUp() override {
        build();
        t.step_frames(1);  // start-up: nothing starts without consent
    }
    // One ShowInterstitial and its real-time wait.
    void show(Ads_Network first, Ads_Network second) {
        ads->ShowInterstitial(first, second, true);
        // Long enough for the wait to end: a test below finds no show after 0.9 seconds and one
        // after 1.1.
        t.step_seconds(1.1);
    }
    std::size_t unity_shows() { return count(unity.calls(), "show"); }
    // Counts only requests for the given placement, including those a test makes while preparing
    // an ad.
    std::size_t unity_loads(const std::string& placement) {
        std::size_t n = 0;
        for (const auto& c : calls_named(unity.calls(), "load")) {
            n += c.arg("placement") == placement ? 1 : 0;
        }
        return n;
    }
    // Only the interstitial zone counts; a request for another zone under the same call name is
    // left out.
    std::size_t adcolony_requests() {
        std::size_t n = 0;
        for (const auto& c : calls_named(adcolony.calls(), "interstitial.request")) {
            n += c.arg("zone") == testing::kZoneInterstitial ? 1 : 0;
        }
        return n;
    }
    std::size_t admob_requests() { return count(admob.calls(), "interstitial.load"); }
    std::size_t chartboost_caches() { return count(chartboost.calls(), "interstitial.cache"); }
    std::size_t applovin_requests() { return count(applovin.calls(), "interstitial.load"); }
};

TEST_F(AdsInterstitials, FirstNetworkReadyShowsAfterTheRealTimeWaitAndKeepsTheSecond) {
    unity_ready("video");
    // With the time scale at 0, a wait on game time would never end and the show below would not
    // happen.
    t->time().set_time_scale(0.0);  // a win freezes the game; the wait is real time
    ads->ShowInterstitial(Ads_Network::Unity, Ads_Network::adcolony, true);
    t.step_seconds(0.9);
    EXPECT_EQ(unity_shows(), 0U) << "the show waits loadingAd_DelayTime";
    // Brings the total to 1.1 seconds, just past the wait.
    t.step_seconds(0.2);
    ASSERT_EQ(unity_shows(), 1U);
    EXPECT_EQ(calls_named(unity.calls(), "show")[0].arg("placement"), "video");
    EXPECT_EQ(adcolony_requests(), 0U);
    // The second network was not needed, so it stays stored and can serve a later call.
    EXPECT_EQ(ads->secondPriorityAd, Ads_Network::adcolony);
    EXPECT_EQ(ads->temp_SecondPriority, 0);
    EXPECT_FALSE(is_shown(ads->loadingAd_splash)) << "no splash before the connectivity check succeeded";
}

TEST_F(AdsInterstitials, FirstMissingSecondReadyLoadsTheFirstAndShowsTheSecond) {
    adcolony_ready(testing::kZoneInterstitial);
    // Preparing ads may already have loaded this placement, so the check is for one more than
    // before.
    const auto before = unity_loads("video");
    show(Ads_Network::Unity, Ads_Network::adcolony);
    EXPECT_EQ(unity_loads("video"), before + 1) << "the Unity video placement is asked to load";
    EXPECT_EQ(unity_shows(), 0U);
    EXPECT_EQ(count(adcolony.calls(), "interstitial.show"), 1U);
    // Using the second network clears it here and moves its value to temp_SecondPriority. That
    // marks the second step as spent while the draw is still available.
    EXPECT_EQ(ads->secondPriorityAd, Ads_Network::none);
    EXPECT_EQ(ads->temp_SecondPriority, static_cast<int>(Ads_Network::adcolony));
    // No draw takes place, because the second network had an ad.
    EXPECT_TRUE(log_lines_starting("random value : ").empty());
}

// Neither network ready, under several seeds: the draw starts from 0, rejects the first
// network (each rejection logged), tries one other network and ends the chain.
class AdsInterstitialDraw : public ::testing::WithParamInterface<std::uint64_t>, public AdsInterstitials {};

TEST_P(AdsInterstitialDraw, NeitherReadyDrawsAnotherNetworkOnceAndEnds) {
    t->random().reseed(GetParam());
    show(Ads_Network::Unity, Ads_Network::adcolony);
    auto draws = log_lines_starting("random value : ");
    ASSERT_FALSE(draws.empty());
    // The starting value is logged first, so even a draw accepted at once leaves one line.
    EXPECT_EQ(draws[0], "random value : 0");
    for (std::size_t i = 1; i < draws.size(); ++i) {
        // A further line is a draw that hit the first network again. The accepted value is not
        // logged, so the number of lines varies with the seed.
        EXPECT_EQ(draws[i], "random value : 3") << "only the first network (Unity = 3) is rejected";
    }
    EXPECT_EQ(unity_loads("video"), 1U) << "Unity is tried once only";
    // AdColony was asked once as the second network; the drawn network (AdColony possibly
    // again) was asked once more.
    const std::size_t drawn =
        chartboost_caches() + admob_requests() + applovin_requests() + adcolony_requests() - 1;
    // If Chartboost is drawn, the sum is 1 + 0 + 0 + 1 - 1 = 1; if AdColony is drawn again, it is
    // 0 + 0 + 0 + 2 - 1 = 1. With no request at all, the unsigned subtraction would wrap to a huge
    // number and still fail the check.
    EXPECT_EQ(drawn, 1U);
    EXPECT_GE(adcolony_requests(), 1U);
    EXPECT_EQ(ads->secondPriorityAd, Ads_Network::none);
    // The value -1 means the draw is spent too, so the next failing first network ends the chain.
    EXPECT_EQ(ads->temp_SecondPriority, -1);
    EXPECT_EQ(unity_shows() + count(adcolony.calls(), "interstitial.show"), 0U);
}

// Several seeds, because the course of the draw depends on the random sequence while the expected
// totals do not.
INSTANTIATE_TEST_SUITE_P(Seeds, AdsInterstitialDraw, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST_F(AdsInterstitials, LaterCallWithoutSecondStartsFromTheStateLeftBehind) {
    // A first network that showed leaves its second network as the fallback.
    unity_ready("video");
    show(Ads_Network::Unity, Ads_Network::adcolony);
    ASSERT_EQ(unity_shows(), 1U);
    adcolony_ready(testing::kZoneInterstitial);
    // Passing none does not erase the stored second network: AdColony, left over from the Unity
    // call, is shown when AdMob has nothing.
    show(Ads_Network::Admob, Ads_Network::none);
    EXPECT_EQ(admob_requests(), 1U);
    EXPECT_EQ(count(adcolony.calls(), "interstitial.show"), 1U) << "the earlier second network serves";
    EXPECT_EQ(ads->temp_SecondPriority, static_cast<int>(Ads_Network::adcolony));

    // With the second network spent but the draw not, a failing first goes to the draw.
    show(Ads_Network::Admob, Ads_Network::none);
    auto draws = log_lines_starting("random value : ");
    ASSERT_FALSE(draws.empty());
    // The log has not been cleared since the start, so this first entry also shows that the two
    // earlier calls drew nothing.
    EXPECT_EQ(draws[0], "random value : 0");
    EXPECT_EQ(ads->temp_SecondPriority, -1);

    // With both spent, a failing first ends the chain.
    t.log().clear();
    const auto admob_before = admob_requests();
    // A snapshot of the other networks' requests; an unchanged sum afterwards shows that only
    // AdMob was asked.
    const auto others =
        chartboost_caches() + applovin_requests() + adcolony_requests() + unity_loads("video");
    show(Ads_Network::Admob, Ads_Network::none);
    EXPECT_EQ(admob_requests(), admob_before + 1);
    EXPECT_EQ(chartboost_caches() + applovin_requests() + adcolony_requests() + unity_loads("video"), others);
    EXPECT_TRUE(log_lines_starting("random value : ").empty());
}

// A fresh manager behaves as if both the fallback and the draw were already spent, so a failing
// first network is the end.
TEST_F(AdsInterstitials, FirstCallOfTheRunWithoutSecondEndsWhenTheFirstFails) {
    show(Ads_Network::Admob, Ads_Network::none);
    EXPECT_EQ(admob_requests(), 1U);
    EXPECT_EQ(chartboost_caches() + applovin_requests() + adcolony_requests() + unity_loads("video"), 0U);
    EXPECT_TRUE(log_lines_starting("random value : ").empty());
}

TEST_F(AdsInterstitials, DisabledFirstNetworkShowsAndRequestsNothing) {
    adcolony_ready(testing::kZoneInterstitial);
    // A disabled first network does not count as one that failed: the chain stops there, and the
    // ready AdColony ad is not used.
    ads->Enable_UnityAdNetwork = false;
    show(Ads_Network::Unity, Ads_Network::adcolony);
    EXPECT_EQ(unity_loads("video"), 0U);
    EXPECT_EQ(count(adcolony.calls(), "interstitial.show"), 0U);
    EXPECT_EQ(adcolony_requests(), 1U) << "only the test's own request";
}

TEST_F(AdsInterstitials, EachNetworkShowsItsReadyInterstitial) {
    // AdMob: the interstitial the listener-bound request loaded.
    ads->RequestInterstitial_Admob();
    // The request stores its interstitial in the static member, which is the object the simulated
    // SDK has to fill.
    ASSERT_TRUE(admob.fill(*AdsManager::admob_Interstitial));
    t.step_frames(1);
    show(Ads_Network::Admob, Ads_Network::none);
    EXPECT_EQ(count(admob.calls(), "interstitial.show"), 1U);
    // AppLovin by its ad unit.
    applovin_ready(MaxFormat::kInterstitial, testing::kMaxInterstitial);
    show(Ads_Network::applovin, Ads_Network::none);
    EXPECT_EQ(calls_named(applovin.calls(), "interstitial.show").at(0).arg("unit_id"),
              testing::kMaxInterstitial);
    // Chartboost at its default location.
    chartboost.create("cb-app", "sig");
    chartboost.cache_interstitial(kChartboostDefaultLocation);
    chartboost.fill(kChartboostDefaultLocation);
    t.step_frames(1);
    show(Ads_Network::chartboost, Ads_Network::none);
    EXPECT_EQ(calls_named(chartboost.calls(), "interstitial.show").at(0).arg("location"),
              kChartboostDefaultLocation);
}

// Test mode swaps the ad unit when the interstitial is created, so the flag has to be set before
// the request.
TEST_F(AdsInterstitials, TestModeUsesTheSampleInterstitialUnit) {
    ads->TestAdsEnable = true;
    ads->RequestInterstitial_Admob();
    EXPECT_EQ(calls_named(admob.calls(), "interstitial.create").at(0).arg("unit_id"),
              "ca-app-pub-3940256099942544/1033173712");
}

// The network to try is shared state read when a wait ends, not kept per call. The first call's
// wait ends after the second call has replaced AdMob with Unity, so both sequences try Unity.
TEST_F(AdsInterstitials, TwoCallsWithinTheWaitBothTryTheNetworkOfTheLaterCall) {
    unity_ready("video");
    ads->ShowInterstitial(Ads_Network::Admob, Ads_Network::none, true);
    t.step_seconds(0.5);
    ads->ShowInterstitial(Ads_Network::Unity, Ads_Network::none, true);
    // Brings the total to 1.7 seconds, enough for both waits, the second of which began at 0.5.
    t.step_seconds(1.2);
    EXPECT_EQ(admob_requests(), 0U);
    EXPECT_EQ(unity_shows(), 1U);
    // One load comes from preparing the ad. The other is the second sequence, which finds the ad
    // already shown.
    EXPECT_EQ(unity_loads("video"), 2U) << "the second sequence finds the ad used up and asks again";
}

}  // namespace
}  // namespace convoy
