// The ad requests of the menu screens at their moments, seen from the ad layer: which
// networks come first and second, and whether the loading splash precedes the interstitial.

#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "game/menus/screen_flow.h"
#include "support/loopback_http_server.h"
#include "support/menu_layouts.h"
#include "support/online_ad_layer.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

constexpr int kMainMenu = 1;
constexpr int kLevelSelection = 3;

class MenuAds : public ::testing::Test {
protected:
    void SetUp() override {
        testing::install_online_ad_layer(t, server);
        testing::add_challenge_road(t.engine());
        ASSERT_TRUE(t->load_screen_now(0));
        ads = testing::online_ad_layer(t);
        ASSERT_NE(ads, nullptr);
    }
    // Loads `screen` and runs its first frame, in which its components start.
    void open(int screen) {
        ASSERT_TRUE(t->screens().load(screen));
        t.step_frames(1);
        t.log().clear();
        t.step_frames(1);
    }
    // The interstitial asked for by the last call, and whether the splash came first.
    void expect_interstitial(Ads_Network first, Ads_Network second) {
        EXPECT_EQ(ads->firstPriorityAd, first);
        EXPECT_EQ(ads->secondPriorityAd, second);
        EXPECT_TRUE(ads->loadingAd_splash->active_self());
    }
    std::size_t interstitial_calls() { return t.log().count("Show Interstital At Adsmanager "); }
    SceneObject* splash() { return ads->loadingAd_splash.get(); }

    testing::LoopbackServer server;
    testing::TestEngine t;
    AdsManager* ads = nullptr;
};

TEST_F(MenuAds, MainMenuAsksForABannerHalfASecondAfterOpening) {
    open(kMainMenu);
    t.step_seconds(0.4);
    EXPECT_FALSE(t.log().contains("No banner shown"));
    t.step_seconds(0.2);
    EXPECT_TRUE(t.log().contains("No banner shown"));  // none loaded yet: all four requested
}

TEST_F(MenuAds, PlayAsksForAdmobThenAdcolonyBehindTheSplash) {
    open(kMainMenu);
    ASSERT_TRUE(t.press("PlayClicked"));
    expect_interstitial(Ads_Network::Admob, Ads_Network::adcolony);
}

TEST_F(MenuAds, ExitButtonAsksEveryTimeTheBackKeyOncePerVisit) {
    open(kMainMenu);
    ASSERT_TRUE(t.press("exitDialogueMethod"));
    expect_interstitial(Ads_Network::applovin, Ads_Network::adcolony);
    ASSERT_TRUE(t.press("exitNo"));
    ASSERT_TRUE(t.press("exitDialogueMethod"));
    EXPECT_EQ(interstitial_calls(), 2U);

    open(kMainMenu);  // a new visit
    t.back();         // shows the dialog and asks once
    expect_interstitial(Ads_Network::applovin, Ads_Network::adcolony);
    t.back();  // hides it
    t.back();  // shows it again, without asking
    EXPECT_EQ(interstitial_calls(), 1U);
}

// Sent back from a level screen that could not play the stored level, the player arrives
// with no ad; the arrival after that asks again.
TEST_F(MenuAds, LevelSelectionAfterAnUnplayableStoredLevelAsksForNothing) {
    skip_next_arrival_ad(t.engine());
    open(kLevelSelection);
    EXPECT_EQ(interstitial_calls(), 0U);
    open(kLevelSelection);
    EXPECT_EQ(interstitial_calls(), 1U);
}

TEST_F(MenuAds, LevelSelectionAsksOnEveryArrival) {
    open(kLevelSelection);
    EXPECT_EQ(interstitial_calls(), 1U);
    EXPECT_EQ(ads->firstPriorityAd, Ads_Network::applovin);
    EXPECT_EQ(ads->secondPriorityAd, Ads_Network::adcolony);
    EXPECT_TRUE(splash()->active_self());
    t.step_seconds(1.1);
    ads->firstPriorityAd = Ads_Network::none;
    open(kLevelSelection);
    EXPECT_EQ(interstitial_calls(), 1U);
    EXPECT_EQ(ads->firstPriorityAd, Ads_Network::applovin);
    EXPECT_TRUE(splash()->active_self());
}

}  // namespace
}  // namespace convoy
