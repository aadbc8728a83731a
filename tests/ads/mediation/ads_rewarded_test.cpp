/*
 * Checks how the ad layer picks and shows a rewarded video. CheckRewardedVideoIsAvailable() asks
 * AdMob, Unity, AppLovin and AdColony in that order, stops at the first that is ready and stores
 * it in current_rewardedAd_available; ShowRewardedVideo() then shows from that network. The check
 * must therefore come first, and a show without one does nothing. The check also has side effects,
 * as AdMob and AdColony request an ad when they have none.
 */
#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::AdsFixture;
using testing::count;

class AdsRewarded : public AdsFixture {
protected:
    void SetUp() override {
        build();
        t.step_frames(1);
        // Several tests read the order of the checks from log lines that are written only with
        // logging on.
        ads->debugLogEnable = true;
    }
    // Counts by zone, since AdColony interstitials use the same call name.
    std::size_t adcolony_rewarded_requests() {
        std::size_t n = 0;
        for (const auto& c : calls_named(adcolony.calls(), "interstitial.request")) {
            n += c.arg("zone") == testing::kZoneRewarded ? 1 : 0;
        }
        return n;
    }
};

TEST_F(AdsRewarded, AdmobReadyAnswersFirstAndTheOthersAreNotAsked) {
    ads->Request_Admob_RewardAdVideo();
    ASSERT_TRUE(admob.fill(*AdsManager::admob_RewardAd));
    t.step_frames(1);
    // Cleared so that the missing lines below speak for this check alone; a missing line means
    // that the network was not asked.
    t.log().clear();
    EXPECT_TRUE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(ads->current_rewardedAd_available, Ads_Network::Admob);
    EXPECT_FALSE(t.log().contains("Check_Unity_RewardAd At Adsmanager"));
    EXPECT_FALSE(t.log().contains("Check_ApplovinRewardedVideo At Adsmanager"));
    EXPECT_FALSE(t.log().contains("Check Adcolony Rewarded Video Ad At Adsmanager"));
    ads->ShowRewardedVideo();
    EXPECT_EQ(count(admob.calls(), "rewarded.show"), 1U);
}

TEST_F(AdsRewarded, NothingReadyAsksAdmobAndAdcolonyOnceAndTheOthersNothing) {
    EXPECT_FALSE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(ads->current_rewardedAd_available, Ads_Network::none);
    EXPECT_EQ(count(admob.calls(), "rewarded.load"), 1U);
    EXPECT_EQ(adcolony_rewarded_requests(), 1U);
    EXPECT_EQ(calls_named(adcolony.calls(), "interstitial.request").at(0).arg("options"),
              "pre=false,post=false");
    EXPECT_EQ(count(unity.calls(), "load"), 0U);
    EXPECT_EQ(count(applovin.calls(), "rewarded.load"), 0U);
    const std::vector<std::string> order = {
        "Check_ShowAdmob_RewardAd At Adsmanager", "Check_Unity_RewardAd At Adsmanager",
        "Check_ApplovinRewardedVideo At Adsmanager", "Check Adcolony Rewarded Video Ad At Adsmanager"};
    long at = 0;
    for (const auto& line : order) {
        // Each search starts where the last match was found, so the lines must appear in this
        // order. The assertion below stops a negative result from being cast to a huge start
        // position.
        at = t.log().find(line, static_cast<std::size_t>(at));
        ASSERT_GE(at, 0) << line;
    }
    t.log().clear();
    ads->ShowRewardedVideo();  // the check found nothing
    // The entry line alone shows that the call went no further once the check had stored `none`.
    EXPECT_EQ(t.log().lines(), (std::vector<std::string>{"ShowRewardedVideo At Adsmanager"}));
}

TEST_F(AdsRewarded, ShowWithoutAnyCheckDoesNothing) {
    ads->ShowRewardedVideo();
    EXPECT_EQ(count(admob.calls(), "rewarded.load") + count(admob.calls(), "rewarded.show"), 0U);
}

TEST_F(AdsRewarded, UnityThenAppLovinAnswerInTurn) {
    unity_ready("rewardedVideo");
    EXPECT_TRUE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(ads->current_rewardedAd_available, Ads_Network::Unity);
    ads->ShowRewardedVideo();
    EXPECT_EQ(calls_named(unity.calls(), "show").at(0).arg("placement"), "rewardedVideo");

    // Unity is asked before AppLovin, so it is switched off to let the check get that far.
    ads->Enable_UnityAdNetwork_RewardedVideo = false;
    applovin_ready(MaxFormat::kRewarded, testing::kMaxRewarded);
    EXPECT_TRUE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(ads->current_rewardedAd_available, Ads_Network::applovin);
    ads->ShowRewardedVideo();
    EXPECT_EQ(calls_named(applovin.calls(), "rewarded.show").at(0).arg("unit_id"), testing::kMaxRewarded);
}

TEST_F(AdsRewarded, AdcolonyAdOfAnotherZoneIsNotAvailable) {
    adcolony_ready(testing::kZoneRewarded);
    // The ad itself is ready; only its zone no longer matches. AdMob is switched off so that it
    // cannot answer instead.
    ads->adcolony_RewardedVideo_Ad->zone_id = "some-other-zone";
    ads->Enable_AdmobAdNetwork = false;
    EXPECT_FALSE(ads->CheckRewardedVideoIsAvailable());
    // One request came from making the ad ready, the second from the check, which treats the
    // foreign zone as having no ad.
    EXPECT_EQ(adcolony_rewarded_requests(), 2U);
}

TEST_F(AdsRewarded, AdcolonyRewardedSwitchOffLeavesItWorkingAndTheZoneLineIsAlwaysWritten) {
    adcolony_ready(testing::kZoneRewarded);
    ads->Enable_AdcolonyAdNetwork_RewardedVideo = false;
    ads->Enable_AdmobAdNetwork = false;
    ASSERT_TRUE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(ads->current_rewardedAd_available, Ads_Network::adcolony);
    ads->debugLogEnable = false;
    t.log().clear();
    ads->ShowRewardedVideo();
    // The whole log is compared, so with logging off this line must be there and the usual entry
    // line must not.
    EXPECT_EQ(t.log().lines(),
              (std::vector<std::string>{std::string("Show Adcolony Rewarded Video Ad zone id : ") +
                                        testing::kZoneRewarded}));
    EXPECT_EQ(count(adcolony.calls(), "interstitial.show"), 1U);
}

TEST_F(AdsRewarded, ShowOfANetworkWithNothingReadyRequestsAndNeverFallsBack) {
    // AdColony is the one network with an ad ready, so a fallback from the four shows below would
    // turn up as an AdColony show.
    adcolony_ready(testing::kZoneRewarded);
    ads->ShowRewardedVideo_ForTesting(Ads_Network::Unity);
    ads->ShowRewardedVideo_ForTesting(Ads_Network::applovin);
    ads->ShowRewardedVideo_ForTesting(Ads_Network::Admob);
    ads->ShowRewardedVideo_ForTesting(Ads_Network::chartboost);
    EXPECT_EQ(calls_named(unity.calls(), "load").at(0).arg("placement"), "rewardedVideo");
    EXPECT_EQ(count(applovin.calls(), "rewarded.load"), 1U);
    EXPECT_EQ(count(admob.calls(), "rewarded.load"), 1U);
    EXPECT_EQ(count(adcolony.calls(), "interstitial.show"), 0U);
}

TEST_F(AdsRewarded, ClosedGatesAnswerFalseWithoutRequests) {
    // One gate closes a single format and the other a whole network; both must stop the request as
    // well as the answer.
    ads->Enable_AdmobAdNetwork_RewardedVideo = false;
    ads->Enable_AdcolonyAdNetwork = false;
    EXPECT_FALSE(ads->CheckRewardedVideoIsAvailable());
    EXPECT_EQ(count(admob.calls(), "rewarded.load"), 0U);
    EXPECT_EQ(adcolony_rewarded_requests(), 0U);
}

TEST_F(AdsRewarded, TestModeUsesTheSampleRewardedUnit) {
    ads->TestAdsEnable = true;
    ads->Request_Admob_RewardAdVideo();
    // The first rewarded ad ever created already has the sample unit, so the switch is read at
    // request time and may be set after the build.
    EXPECT_EQ(calls_named(admob.calls(), "rewarded.create").at(0).arg("unit_id"),
              "ca-app-pub-3940256099942544/5224354917");
}

}  // namespace
}  // namespace convoy
