// The ad layer's teardown of banners, medium rectangles and interstitials.

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::count;
using testing::kMaxBanner;
using testing::kMaxMrec;
using testing::kZoneBanner;
using testing::kZoneInterstitial;
using testing::kZoneRewarded;

// Builds the layer with logging on, because several tests read the teardown's own lines. The AdMob
// handles are static members of AdsManager, while the AdColony handles and the loaded flags belong
// to the component.
class AdsTeardown : public testing::AdsFixture {
protected:
    void SetUp() override {
        build();
        ads->debugLogEnable = true;
    }
    // Every ad the teardown looks at: AdMob banner, medium rectangle and interstitial, the
    // AdColony banner view and interstitial, and (created) AppLovin banner and medium
    // rectangle; also an AdMob rewarded ad, which it leaves alone.
    void hold_everything() {
        ads->ShowBanner();  // nothing loaded yet: requests every network's banner
        ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
        ads->RequestInterstitial_Admob();
        ads->Request_Admob_RewardAdVideo();
        ASSERT_TRUE(adcolony.fill_view(kZoneBanner));
        // Lets the layer take up the filled view before its handle is checked below.
        t.step_frames(1);
        adcolony_ready(kZoneInterstitial);
        // The flags are set by hand instead of completing each load, so that the tests can see
        // which of them the teardown clears.
        ads->AdmobBannerLoaded = ads->Admob_mRecBannerLoaded = true;
        ads->ApplovinBannerLoaded = ads->Applovin_mRecBannerLoaded = true;
        // Makes sure that the ads exist, so an empty handle after the teardown cannot come from an
        // ad that was never made.
        ASSERT_TRUE(AdsManager::admob_BannerView && AdsManager::admob_MediumRectBannerView &&
                    AdsManager::admob_Interstitial && AdsManager::admob_RewardAd);
        ASSERT_TRUE(ads->adcolony_Banner_adView && ads->adcolony_Interstitial_Ad);
    }
    void run_teardown() {
        // Calling DestroyAllAds only makes the sequence; start_sequence is what runs it. The 0.2 s
        // that follow outlast its 0.15 s pause.
        ads->start_sequence(ads->DestroyAllAds());
        t.step_seconds(0.2);
    }
};

TEST_F(AdsTeardown, ASequenceThatIsNotStartedDestroysNothing) {
    hold_everything();
    { auto unused = ads->DestroyAllAds(); }
    // Far longer than the pause, so a sequence that ran without being started would have finished
    // by now.
    t.step_seconds(1.0);
    EXPECT_FALSE(AdsManager::admob_BannerView->destroyed());
    EXPECT_EQ(count(applovin.calls(), "banner.destroy"), 0U);
    EXPECT_FALSE(t.log().contains("Destroy Adcolony Ads At Adsmanager"));
}

TEST_F(AdsTeardown, DestroysEveryHeldAdAfterAPauseOfRealTimeEvenWhilePaused) {
    hold_everything();
    // These copies keep the ads reachable after the teardown has emptied the layer's own handles,
    // so their destroyed state can still be read.
    auto banner = AdsManager::admob_BannerView;
    auto mrec = AdsManager::admob_MediumRectBannerView;
    auto interstitial = AdsManager::admob_Interstitial;
    auto rewarded = AdsManager::admob_RewardAd;
    auto view = ads->adcolony_Banner_adView;
    auto adcolony_ad = ads->adcolony_Interstitial_Ad;
    // Stops game time. A pause counted in game time would never end, and nothing would be
    // destroyed.
    t->time().set_time_scale(0.0);
    ads->start_sequence(ads->DestroyAllAds());
    t.step_seconds(0.1);
    EXPECT_FALSE(banner->destroyed()) << "the pause is 0.15 s";
    // Brings the total to 0.2 s, past the 0.15 s pause; the check before it was made at 0.1 s.
    t.step_seconds(0.1);
    EXPECT_TRUE(banner->destroyed());
    EXPECT_TRUE(mrec->destroyed());
    EXPECT_TRUE(interstitial->destroyed());
    EXPECT_TRUE(view->destroyed);
    EXPECT_TRUE(adcolony_ad->destroyed);
    ASSERT_EQ(count(applovin.calls(), "banner.destroy"), 1U);
    EXPECT_EQ(calls_named(applovin.calls(), "banner.destroy")[0].arg("unit_id"), kMaxBanner);
    ASSERT_EQ(count(applovin.calls(), "mrec.destroy"), 1U);
    EXPECT_EQ(calls_named(applovin.calls(), "mrec.destroy")[0].arg("unit_id"), kMaxMrec);
    for (const char* line : {"destroy admob banner", "destroy admob medium rect banner",
                             "destroy admob interstitial", "Destroy Adcolony Ads At Adsmanager"}) {
        EXPECT_TRUE(t.log().contains(line)) << line;
    }
    EXPECT_FALSE(rewarded->destroyed()) << "rewarded videos are left alone";
    // The rewarded ad is not only intact but still held, so it can be shown later.
    EXPECT_EQ(AdsManager::admob_RewardAd, rewarded);
}

TEST_F(AdsTeardown, DestroyedAdsAreForgottenSoNoLaterShowPicksThem) {
    hold_everything();
    // Set to true first, so that the check below can tell a flag left alone from one that was
    // never set.
    ads->UnityBannerLoaded = true;
    run_teardown();
    EXPECT_FALSE(AdsManager::admob_BannerView);
    EXPECT_FALSE(AdsManager::admob_MediumRectBannerView);
    EXPECT_FALSE(AdsManager::admob_Interstitial);
    EXPECT_FALSE(ads->adcolony_Banner_adView);
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad);
    EXPECT_FALSE(ads->AdmobBannerLoaded || ads->Admob_mRecBannerLoaded || ads->AdcolonyBannerLoaded ||
                 ads->ApplovinBannerLoaded || ads->Applovin_mRecBannerLoaded);
    EXPECT_TRUE(ads->UnityBannerLoaded) << "the Unity Ads banner is only hidden";

    // The next banner request makes a new AdMob banner instead of showing the destroyed one.
    const std::size_t creates = count(admob.calls(), "banner.create");
    ads->ShowBanner();
    ASSERT_TRUE(AdsManager::admob_BannerView);
    EXPECT_FALSE(AdsManager::admob_BannerView->destroyed());
    // Compared with the count taken just before ShowBanner, because hold_everything has already
    // created banners of its own.
    EXPECT_GT(count(admob.calls(), "banner.create"), creates);
}

TEST_F(AdsTeardown, WithNothingHeldItOnlyWaitsAndWritesTheAdcolonyLine) {
    // Drops the lines written while the layer was built, so only the teardown's output is
    // examined.
    t.log().clear();
    run_teardown();
    std::vector<std::string> own;
    for (const auto& line : t.log().lines()) {
        // Both spellings are needed: the AdMob lines begin with a small d and the AdColony line
        // with a capital. Other lines are ignored.
        if (line.rfind("destroy", 0) == 0 || line.rfind("Destroy", 0) == 0) {
            own.push_back(line);
        }
    }
    // The AdColony line depends on the network's switch and not on a held ad, so it appears even
    // though no destroy call is made.
    EXPECT_EQ(own, (std::vector<std::string>{"Destroy Adcolony Ads At Adsmanager"}));
    EXPECT_EQ(count(adcolony.calls(), "view.destroy") + count(adcolony.calls(), "interstitial.destroy"), 0U);
}

TEST_F(AdsTeardown, AppLovinAdsAreDestroyedOnlyUnderTheirSwitches) {
    ads->Initialize_Banner_Applovin();
    ads->InitializeMRecAds_Applovin();
    // The switches go off after both ads have been created, so the teardown meets existing ads
    // that it has to leave alone.
    ads->EnableApplovin_Banner = false;
    ads->EnableApplovin_mRectBanner = false;
    ads->ApplovinBannerLoaded = ads->Applovin_mRecBannerLoaded = true;
    run_teardown();
    EXPECT_EQ(count(applovin.calls(), "banner.destroy"), 0U);
    EXPECT_EQ(count(applovin.calls(), "mrec.destroy"), 0U);
    EXPECT_TRUE(ads->ApplovinBannerLoaded && ads->Applovin_mRecBannerLoaded)
        << "not destroyed, not forgotten";
}

TEST_F(AdsTeardown, AdcolonyIsLeftAloneWhileItsNetworkIsOff) {
    hold_everything();
    ads->Enable_AdcolonyAdNetwork = false;
    run_teardown();
    EXPECT_FALSE(t.log().contains("Destroy Adcolony Ads At Adsmanager"));
    // The handles can be followed directly here because a skipped network's ads are neither
    // destroyed nor cleared.
    EXPECT_FALSE(ads->adcolony_Banner_adView->destroyed);
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad->destroyed);
}

TEST_F(AdsTeardown, AnAdcolonyInterstitialWithoutABannerViewIsDestroyed) {
    adcolony_ready(kZoneInterstitial);
    auto ad = ads->adcolony_Interstitial_Ad;
    ASSERT_TRUE(ad);
    ASSERT_FALSE(ads->adcolony_Banner_adView);
    // With no banner view held, this shows that destroying the interstitial does not depend on
    // having one.
    run_teardown();
    EXPECT_TRUE(ad->destroyed);
    adcolony_ready(kZoneRewarded);
    EXPECT_TRUE(ads->adcolony_RewardedVideo_Ad) << "rewarded ads are not the teardown's";
}

TEST_F(AdsTeardown, TheUnityBannerIsHiddenOnlyWhenItHasLoaded) {
    // The first run, with no banner loaded, must not call hide. It also sets the baseline of 0, so
    // the count of 1 at the end belongs to the second run alone.
    run_teardown();
    EXPECT_EQ(count(unity.calls(), "banner.hide"), 0U);
    // The SDK is started and its banner filled directly, without the layer's start-up; the frames
    // in between let each completion arrive.
    unity.initialize("unity-game", false, true, {});
    unity.complete_start();
    t.step_frames(1);
    unity.banner_load("Banner");
    ASSERT_TRUE(unity.fill_banner());
    t.step_frames(1);
    ASSERT_TRUE(unity.banner_is_loaded());
    run_teardown();
    EXPECT_EQ(count(unity.calls(), "banner.hide"), 1U);
    EXPECT_TRUE(unity.banner_is_loaded()) << "hidden, not destroyed";
}

}  // namespace
}  // namespace convoy
