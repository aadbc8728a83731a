/*
 * Checks which banner the ad layer requests, shows and hides across AdMob, Unity Ads, AppLovin and
 * AdColony, for both the ordinary slot and the medium rectangle. A first ShowBanner only sends
 * requests; the tests then fill or fail them in the simulated SDKs, step a frame so that the
 * callbacks set the loaded flags, and call ShowBanner again to see which network is picked.
 * Outcomes are read from each SDK's recorded calls, from visible_banners and from the log.
 * Recorded calls add up over a test, so several checks compare with a count taken earlier.
 */
#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::AdsFixture;
using testing::count;

class AdsBanners : public AdsFixture {
protected:
    void SetUp() override {
        build();
        t.step_frames(1);
    }
    // The AdMob banner requested and loaded (the listener sets the flag).
    void admob_banner_loaded() {
        ads->ShowBanner();
        ASSERT_TRUE(admob.fill(*AdsManager::admob_BannerView));
        t.step_frames(1);
        ASSERT_TRUE(ads->AdmobBannerLoaded);
    }
    // Loads the Unity banner through the SDK rather than the ad layer. Start-up and fill each get
    // a frame, because loading comes after the completed start and the flag after the fill.
    void unity_banner_ready() {
        unity.initialize("unity-game", false, true, {});
        unity.complete_start();
        t.step_frames(1);
        unity.banner_load("Banner");
        unity.fill_banner();
        t.step_frames(1);
        ASSERT_TRUE(unity.banner_is_loaded());
    }
};

TEST_F(AdsBanners, FirstShowRequestsAllFourInOrderAndShowsNothing) {
    ads->debugLogEnable = true;
    ads->ShowBanner();
    const std::vector<std::string> order = {"RequestBanner Admob At Adsmanager", "Request Adcolony Banner Ad",
                                            "Load Unity Banner At Adsmanager",
                                            "Initialize Applovin Banner At Adsmanager", "No banner shown"};
    // The position of each match is where the next search begins, so a line found only before its
    // predecessor fails. The ASSERT stops the loop before a negative result is cast to an unsigned
    // offset.
    long at = 0;
    for (const auto& line : order) {
        at = t.log().find(line, static_cast<std::size_t>(at));
        ASSERT_GE(at, 0) << line;
    }
    EXPECT_EQ(calls_named(admob.calls(), "banner.create").at(0).arg("width"), "320");
    EXPECT_EQ(calls_named(admob.calls(), "banner.create").at(0).arg("unit_id"), "admob-banner");
    EXPECT_EQ(count(admob.calls(), "banner.hide"), 1U) << "a request never shows what it loads";
    EXPECT_EQ(calls_named(adcolony.calls(), "view.request").at(0).arg("zone"), testing::kZoneBanner);
    EXPECT_EQ(calls_named(unity.calls(), "banner.load").at(0).arg("placement"), "Banner");
    auto created = calls_named(applovin.calls(), "banner.create");
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].arg("unit_id"), testing::kMaxBanner);
    EXPECT_EQ(calls_named(applovin.calls(), "banner.extra").at(0).arg("key"), "adaptive_banner");
    EXPECT_EQ(calls_named(applovin.calls(), "banner.color").at(0).arg("r"), "0.50");
    EXPECT_TRUE(visible_banners(t->services(), 1280, 720).empty());
}

TEST_F(AdsBanners, NoBannerShownIsWrittenWithLoggingOff) {
    ads->ShowBanner();
    EXPECT_EQ(t.log().count("No banner shown"), 1U);
    EXPECT_FALSE(t.log().contains("ShowBanner At Adsmanager"));
}

TEST_F(AdsBanners, NextShowAfterTheAdmobBannerLoadedShowsItAloneBeforeUnity) {
    admob_banner_loaded();
    unity_banner_ready();
    // Taken after the setup so that only shows caused by the next ShowBanner make a difference.
    const auto unity_shows = count(unity.calls(), "banner.show");
    ads->ShowBanner();
    EXPECT_EQ(count(admob.calls(), "banner.show"), 1U);
    EXPECT_EQ(count(unity.calls(), "banner.show"), unity_shows);
    auto shown = visible_banners(t->services(), 1280, 720);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].network, "admob");
}

// The AdMob banner fails, Unity's stands in; AdMob's retry fills, and the next show puts
// AdMob's up and takes Unity's down: one banner in the slot, on screen and in the SDKs.
TEST_F(AdsBanners, ABannerThatFillsOnItsRetryReplacesTheStandInInsteadOfJoiningIt) {
    ads->ShowBanner();  // asks all four
    // With the AdMob load failed, AdmobBannerLoaded stays unset and the next show goes on to
    // Unity.
    ASSERT_TRUE(admob.fail(*AdsManager::admob_BannerView));
    unity_banner_ready();
    ads->ShowBanner();
    auto shown = visible_banners(t->services(), 1280, 720);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].network, "unity");

    // Enough time for the retry to come due; fill would otherwise have no pending AdMob request to
    // answer.
    t.step_seconds(1.2);  // the retry of the failed AdMob load
    ASSERT_TRUE(admob.fill(*AdsManager::admob_BannerView));
    t.step_frames(1);
    ASSERT_TRUE(ads->AdmobBannerLoaded);
    // Hides recorded so far are set aside, so the check below proves that this one ShowBanner took
    // Unity's banner down exactly once.
    const auto unity_hides = count(unity.calls(), "banner.hide");
    ads->ShowBanner();
    shown = visible_banners(t->services(), 1280, 720);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].network, "admob");
    EXPECT_EQ(count(unity.calls(), "banner.hide"), unity_hides + 1);
    EXPECT_FALSE(ads->mediation().status(AdNetwork::kUnity, AdFormat::kBanner).showing);
}

TEST_F(AdsBanners, LoadedAdmobBannerWithItsNetworkOffShowsNothingAndTriesNoOther) {
    admob_banner_loaded();
    unity_banner_ready();
    // Switched off only after loading: the loaded flag still picks AdMob, and the chain ends there
    // although Unity's banner is ready.
    ads->Enable_AdmobAdNetwork = false;
    const auto unity_shows = count(unity.calls(), "banner.show");
    ads->ShowBanner();
    EXPECT_EQ(count(admob.calls(), "banner.show"), 0U);
    EXPECT_EQ(count(unity.calls(), "banner.show"), unity_shows);
    EXPECT_EQ(t.log().count("No banner shown"), 1U) << "only the first call's";
}

// Each stage switches off the network that has just been shown and readies the next, so one test
// walks down the chain.
TEST_F(AdsBanners, OrderFallsToUnityThenAppLovinThenAdColony) {
    ads->EnableAdmob_Banner = false;
    unity_banner_ready();
    ads->ShowBanner();
    EXPECT_EQ(count(unity.calls(), "banner.show"), 1U);

    ads->EnableUnity_Banner = false;
    // Set by hand in place of an SDK callback; the flag alone makes AppLovin eligible.
    ads->ApplovinBannerLoaded = true;
    ads->ShowBanner();
    EXPECT_EQ(calls_named(applovin.calls(), "banner.show").at(0).arg("unit_id"), testing::kMaxBanner);

    ads->EnableApplovin_Banner = false;
    ads->Request_BannerAd_Adcolony();
    // Unlike AppLovin, AdColony goes through a real request and fill, since its banner is a view
    // that has to exist before it can be shown.
    adcolony.fill_view(testing::kZoneBanner);
    t.step_frames(1);
    ads->ShowBanner();
    EXPECT_EQ(count(adcolony.calls(), "view.show"), 1U);
}

TEST_F(AdsBanners, HideBannerHidesAllFourAndWritesTheAdColonyLineEvenWhenItIsOff) {
    admob_banner_loaded();
    ads->ShowBanner();
    ads->debugLogEnable = true;
    ads->Enable_AdcolonyAdNetwork = false;
    ads->HideBanner();
    EXPECT_TRUE(t.log().contains("Hide Adcolony Ads At Adsmanager"));
    // One hide came with the first request and HideBanner adds the second.
    EXPECT_EQ(count(admob.calls(), "banner.hide"), 2U);
    EXPECT_EQ(count(unity.calls(), "banner.hide"), 1U);
    EXPECT_EQ(count(applovin.calls(), "banner.hide"), 1U);
    EXPECT_TRUE(visible_banners(t->services(), 1280, 720).empty());
}

TEST_F(AdsBanners, AdmobMediumRectBeforeItExistsIsRequestedAndAppLovinStandsIn) {
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    auto created = calls_named(admob.calls(), "banner.create");
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].arg("unit_id"), "admob-mrec");
    EXPECT_EQ(created[0].arg("width"), "200");
    EXPECT_EQ(created[0].arg("height"), "200");
    // The AdMob view has only just been requested, so AppLovin's rectangle is shown in the same
    // call.
    EXPECT_EQ(calls_named(applovin.calls(), "mrec.show").at(0).arg("unit_id"), testing::kMaxMrec);
    // Once the view exists (loaded or not) it is the one shown.
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    // No fill was simulated in between: the existence of the view decides, not its loaded state,
    // and no second view is created.
    EXPECT_EQ(count(admob.calls(), "banner.show"), 1U);
    EXPECT_EQ(count(admob.calls(), "banner.create"), 1U);
}

TEST_F(AdsBanners, AppLovinMediumRectNotLoadedIsCreatedAndAdmobStandsIn) {
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);  // makes the AdMob view
    ads->ShowBanner_MediumRect(mRec_Ads_Network::applovin);
    EXPECT_EQ(calls_named(applovin.calls(), "mrec.create").at(0).arg("unit_id"), testing::kMaxMrec);
    EXPECT_EQ(count(admob.calls(), "banner.show"), 1U);
    // With the flag set by hand, AppLovin now shows its own rectangle instead of leaving it to
    // AdMob, whose count of shows stood at one.
    ads->Applovin_mRecBannerLoaded = true;
    ads->ShowBanner_MediumRect(mRec_Ads_Network::applovin);
    EXPECT_EQ(count(applovin.calls(), "mrec.show"), 2U);
    ads->HideBanner_MediumRect();
    EXPECT_EQ(count(admob.calls(), "banner.hide"), 2U);
    EXPECT_EQ(count(applovin.calls(), "mrec.hide"), 1U);
}

TEST_F(AdsBanners, TestModeMediumRectUsesTheBannerSampleAt200By200) {
    // Has to be set before the request, because the unit id is chosen when the view is created;
    // "admob-mrec" is then not used.
    ads->TestAdsEnable = true;
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    auto created = calls_named(admob.calls(), "banner.create").at(0);
    EXPECT_EQ(created.arg("unit_id"), "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(created.arg("width"), "200");
}

TEST_F(AdsBanners, EachAdmobRequestReplacesAndDestroysThePreviousView) {
    ads->ShowBanner();
    // Keeps hold of the old view after the static handle moves on, so that its destroyed state can
    // still be read.
    auto first = AdsManager::admob_BannerView;
    // No fill came in between, so this call requests again instead of showing.
    ads->ShowBanner();
    EXPECT_TRUE(first->destroyed());
    EXPECT_NE(AdsManager::admob_BannerView, first);
}

}  // namespace
}  // namespace convoy
