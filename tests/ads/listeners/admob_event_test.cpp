/*
 * Drives the AdMob listener through a simulated SDK and checks what it does to the ad manager's
 * flags, payouts, requests and log. A test requests an ad through the manager, makes the SDK fill,
 * fail, open, reward or close it, and steps a frame before reading the result. The ad under test
 * sits in a static slot of the manager, so a test keeps its own copy of the pointer to tell the
 * old ad from its replacement. Other tests emit on a view directly or count the handlers bound to
 * its events, and the last one runs with no listener at all.
 */
#include "ads/listeners/admob_event.h"

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::count;

class AdmobEventTest : public testing::AdsFixture {
protected:
    // The frame after build() lets the new scene run once before a test makes its first request.
    void SetUp() override {
        build();
        t.step_frames(1);
    }
    // Opens and closes a loaded full-screen ad.
    void open_and_close(AdmobAd& ad) {
        // A fatal assertion in a helper leaves the helper, not the test that called it, so a
        // failed open skips the close while the test body carries on.
        ASSERT_TRUE(admob.open(ad));
        t.step_frames(1);
        ASSERT_TRUE(admob.close(ad));
        t.step_frames(1);
    }
};

TEST_F(AdmobEventTest, WithLoggingOffClosesStillReloadAndRewardsStillPay) {
    int paid = 0;
    // The connection is kept in a named local so that the subscription lasts to the end of the
    // test.
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    ads->RequestInterstitial_Admob();
    auto first = AdsManager::admob_Interstitial;
    admob.fill(*first);
    t.step_frames(1);
    first->show();
    // Lines from the request and the fill are dropped here, so the loop at the end judges what
    // opening, closing and paying write.
    t.log().clear();
    open_and_close(*first);
    EXPECT_NE(AdsManager::admob_Interstitial, first) << "the closed interstitial requested the next";
    // One load comes from the explicit request and the second from the close, which also put a new
    // ad in the slot.
    EXPECT_EQ(count(admob.calls(), "interstitial.load"), 2U);

    ads->Request_Admob_RewardAdVideo();
    auto rewarded = AdsManager::admob_RewardAd;
    admob.fill(*rewarded);
    t.step_frames(1);
    rewarded->show();
    ASSERT_TRUE(admob.open(*rewarded));
    t.step_frames(1);
    ASSERT_TRUE(admob.reward(*rewarded, {"coins", 2.5}));
    t.step_frames(1);
    EXPECT_EQ(paid, 1);
    ASSERT_TRUE(admob.close(*rewarded));
    t.step_frames(1);
    EXPECT_NE(AdsManager::admob_RewardAd, rewarded);
    // With logging off the accessor's line is the one line tolerated, however often it appears.
    // Any event line fails the test and is printed.
    for (const auto& line : t.log().lines()) {
        EXPECT_TRUE(line == "instance already exist********") << line;
    }
}

TEST_F(AdmobEventTest, RewardLinesComeAfterThePayoutAndOnlyWithASubscriber) {
    ads->debugLogEnable = true;
    ads->Request_Admob_RewardAdVideo();
    auto rewarded = AdsManager::admob_RewardAd;
    admob.fill(*rewarded);
    t.step_frames(1);
    rewarded->show();
    admob.open(*rewarded);
    t.step_frames(1);
    t.log().clear();
    // First reward, with nobody subscribed: the reward line is written but the payout line is not.
    admob.reward(*rewarded, {"coins", 2.5});
    t.step_frames(1);
    EXPECT_FALSE(t.log().contains("Admob Rewarded Video Ad complete event called"));
    EXPECT_TRUE(
        t.log().contains("HandleRewardedAdRewarded event admob Rewarded Video received for 2.5 coins"));

    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    // The same ad is rewarded again, now with a subscriber. The amount 1.0 appears in the line as
    // "1", while 2.5 keeps its fraction.
    admob.reward(*rewarded, {"gems", 1.0});
    t.step_frames(1);
    EXPECT_EQ(paid, 1);
    long payout = t.log().find("Admob Rewarded Video Ad complete event called");
    long reward = t.log().find("HandleRewardedAdRewarded event admob Rewarded Video received for 1 gems");
    // Checking that the payout line exists comes first; the reward line must then have a larger
    // position, so it has to exist too.
    ASSERT_GE(payout, 0);
    EXPECT_GT(reward, payout);
}

TEST_F(AdmobEventTest, BannerAndMediumRectFlagsFollowTheirOwnLoadsOnly) {
    ads->debugLogEnable = true;
    ads->ShowBanner();  // requests the banner
    admob.fill(*AdsManager::admob_BannerView);
    t.step_frames(1);
    EXPECT_TRUE(ads->AdmobBannerLoaded);
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);  // requests the medium rectangle
    // The banner flag is already true at this point, so a failure handler that cleared the wrong
    // flag would show up.
    admob.fail(*AdsManager::admob_MediumRectBannerView, "No fill");
    t.step_frames(1);
    EXPECT_FALSE(ads->Admob_mRecBannerLoaded);
    EXPECT_TRUE(ads->AdmobBannerLoaded) << "a medium-rectangle failure leaves the banner flag";
    EXPECT_TRUE(
        t.log().contains("HandleFailedToReceiveAd Admob Medium Rect event received with message: No fill"));
    // Emptying the slot makes the next show request a fresh view, which gives the SDK a load that
    // can succeed after the failed one.
    AdsManager::admob_MediumRectBannerView.reset();
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);  // requests a new one
    admob.fill(*AdsManager::admob_MediumRectBannerView);
    t.step_frames(1);
    EXPECT_TRUE(ads->Admob_mRecBannerLoaded);
    // A new banner request that fails ends with the banner flag false, the other untouched.
    ads->EnableUnity_Banner = ads->EnableApplovin_Banner = ads->EnableAdcolony_Banner = false;
    ads->EnableAdmob_Banner = false;
    ads->ShowBanner();  // nothing chosen: every banner is requested again
    ads->EnableAdmob_Banner = true;
    ads->Request_UnityBannerAd();
    ads->AdmobBannerLoaded = false;
    ads->ShowBanner();
    // The medium rectangle's flag is still true from its own fill, so this failure tests the
    // opposite direction from the one above.
    admob.fail(*AdsManager::admob_BannerView, "Timeout");
    t.step_frames(1);
    EXPECT_FALSE(ads->AdmobBannerLoaded);
    EXPECT_TRUE(ads->Admob_mRecBannerLoaded);
}

TEST_F(AdmobEventTest, MediumRectOpeningAndClosingWriteTheBannerLines) {
    ads->debugLogEnable = true;
    AdsManager::admob_MediumRectBannerView =
        admob.create_banner_view("u", {200, 200}, AdmobAdPosition::kBottomLeft);
    // Registration works on the view that sits in the manager's slot, so the slot has to be filled
    // before this call.
    AdmobEvent::instance->RegisterAdmob_MediumRect_BannerEvent();
    // Events are emitted on the view itself and no frame is stepped: the handlers run inside emit,
    // and their lines can be read at once.
    AdsManager::admob_MediumRectBannerView->on_opening.emit();
    AdsManager::admob_MediumRectBannerView->on_closed.emit();
    AdsManager::admob_MediumRectBannerView->on_leaving_application.emit();
    EXPECT_TRUE(t.log().contains("HandleAdOpened event received"));
    EXPECT_TRUE(t.log().contains("HandleAdClosed event received"));
    EXPECT_TRUE(t.log().contains("HandleAdLeavingApplication event received"));
}

TEST_F(AdmobEventTest, DeregisterUndoesExactlyItsRegisterForEveryFormat) {
    ads->RequestInterstitial_Admob();
    auto ad = AdsManager::admob_Interstitial;
    // The ad layer binds one observer of its own to each event it tracks; the listener's
    // come on top of it.
    EXPECT_EQ(ad->on_closed.size(), 2U);
    AdmobEvent::instance->DeRegisterAdmob_InterstitialEvent();
    // One handler is left on the loaded and closed events, the ad layer's own. The opening event
    // ends up empty because the layer does not observe it.
    EXPECT_EQ(ad->on_loaded.size(), 1U);
    EXPECT_EQ(ad->on_closed.size(), 1U);
    EXPECT_TRUE(ad->on_opening.empty());
    ads->Request_Admob_RewardAdVideo();
    AdmobEvent::instance->DeRegisterAdmob_RewardAdEvent();
    EXPECT_EQ(AdsManager::admob_RewardAd->on_user_earned_reward.size(), 1U);
    ads->ShowBanner();
    AdmobEvent::instance->DeRegisterAdmobBannerEvent();
    EXPECT_EQ(AdsManager::admob_BannerView->on_loaded.size(), 1U);
    EXPECT_TRUE(AdsManager::admob_BannerView->on_opening.empty());
}

TEST_F(AdmobEventTest, ALaterListenerBecomesInstanceAndEarlierBindingsKeepWorking) {
    ads->RequestInterstitial_Admob();
    auto early = AdsManager::admob_Interstitial;
    // The first ad was requested before this listener existed, so its handlers belong to the
    // earlier one. Closing it must still request the next ad, and that ad is bound through the new
    // instance.
    AdmobEvent& second = t->create_object("AdmobEvent2").add_component<AdmobEvent>();
    EXPECT_EQ(AdmobEvent::instance.get(), &second);
    admob.fill(*early);
    t.step_frames(1);
    early->show();
    open_and_close(*early);
    EXPECT_NE(AdsManager::admob_Interstitial, early);
    EXPECT_EQ(AdsManager::admob_Interstitial->on_closed.size(), 2U)
        << "bound once to the new listener, beside the ad layer's own observer";
}

TEST(AdmobEventMissing, RequestWithoutAListenerLoadsAndLogsOneLine) {
    // This test does without the fixture, which supplies a listener, and sets up the engine and
    // the SDK itself.
    testing::TestEngine t;
    auto& admob = t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    AdsManager* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    ads->RequestInterstitial_Admob();
    EXPECT_EQ(t.log().count("No AdmobEvent listener: the AdMob request loads without listener handlers"), 1U);
    EXPECT_EQ(count(admob.calls(), "interstitial.load"), 1U);
    EXPECT_EQ(AdsManager::admob_Interstitial->on_loaded.size(), 1U) << "the ad layer's own observer only";
    // The load still completes with no listener bound, so a missing listener costs the handlers
    // but not the ad.
    admob.fill(*AdsManager::admob_Interstitial);
    t.step_frames(1);
    EXPECT_TRUE(AdsManager::admob_Interstitial->is_loaded());
}

}  // namespace
}  // namespace convoy
