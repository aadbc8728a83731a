// The ad requests of the level controller at its moments, seen from the ad layer.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "game/level/game_controller.h"
#include "support/level_controller_fixture.h"
#include "support/loopback_http_server.h"
#include "support/online_ad_layer.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

constexpr int kLevelScreen = 5;

// One row of the table: the call on the controller and the state the ad layer must be in
// afterwards. The value of second is checked just where first is a network.
struct Moment {
    const char* name;
    std::function<void(GameController&)> act;
    Ads_Network first;  // none: no interstitial asked for
    Ads_Network second;
    bool shows_medium_rect;
    bool hides_medium_rect;
};

// Runs one moment per test. The ad layer is installed before the level screen loads, and the log
// is cleared last so that it holds the moment's lines alone.
class GameControllerAds : public ::testing::TestWithParam<Moment> {
protected:
    void SetUp() override {
        testing::install_online_ad_layer(t, server);
        testing::add_road_with_level_screen(t.engine(), kLevelScreen);
        ASSERT_TRUE(t->load_screen_now(kLevelScreen));
        t.step_frames(1);
        ads = testing::online_ad_layer(t);  // the splash may come before interstitials
        ASSERT_NE(ads, nullptr);
        t.log().clear();
    }
    // Looks the controller up in the current screen at the time of the call; one must be present
    // there.
    GameController& gc() { return *t->find("GameController")->get_component<GameController>(); }

    // Declared before the engine, so it is destroyed after it and is still there while the engine
    // shuts down.
    testing::LoopbackServer server;
    testing::TestEngine t;
    AdsManager* ads = nullptr;
};

TEST_P(GameControllerAds, AsksForTheNetworksOfItsMoment) {
    const Moment& m = GetParam();
    // The pause itself asks for chartboost and logs it. Clearing the log and setting
    // firstPriorityAd back to none lets the checks below see what the moment did, not what the
    // pause left.
    if (m.hides_medium_rect) {
        gc().pauseButtonPress();  // the dialogs that lead to resume, menu and restart
        t.log().clear();
        ads->firstPriorityAd = Ads_Network::none;
    }
    m.act(gc());
    EXPECT_EQ(ads->firstPriorityAd, m.first);
    // The priority fields could hold an earlier value, so both branches also look in the log for
    // the request itself.
    if (m.first != Ads_Network::none) {
        EXPECT_EQ(ads->secondPriorityAd, m.second);
        EXPECT_EQ(ads->temp_SecondPriority, 0);
        EXPECT_TRUE(t.log().contains("Show Interstital At Adsmanager "));
        EXPECT_TRUE(ads->loadingAd_splash->active_self());  // every moment asks for the splash
    } else {
        EXPECT_FALSE(t.log().contains("Show Interstital At Adsmanager "));
    }
    EXPECT_EQ(t.log().contains("Show Medium Rect Banner At Adsmanager"), m.shows_medium_rect);
    if (m.shows_medium_rect) {
        // The AdMob medium rectangle is the one asked for: with no view yet it is requested.
        EXPECT_TRUE(t.log().contains("Request MediumRectBanner Admob At Adsmanager"));
    }
    EXPECT_EQ(t.log().contains("Hide Medium Rect Banner At Adsmanager"), m.hides_medium_rect);
}

// Win and fail want Unity first and pause wants chartboost, all three with adcolony second and the
// medium rectangle shown. The other four go back to play or leave the screen, so they ask for no
// interstitial and hide the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Moments, GameControllerAds,
    ::testing::Values(Moment{"win", [](GameController& g) { g.gameWinMessage(); }, Ads_Network::Unity,
                             Ads_Network::adcolony, true, false},
                      Moment{"fail", [](GameController& g) { g.gameFailMessage(); }, Ads_Network::Unity,
                             Ads_Network::adcolony, true, false},
                      Moment{"pause", [](GameController& g) { g.pauseButtonPress(); },
                             Ads_Network::chartboost, Ads_Network::adcolony, true, false},
                      Moment{"resume", [](GameController& g) { g.resumeButton(); }, Ads_Network::none,
                             Ads_Network::none, false, true},
                      Moment{"menu", [](GameController& g) { g.menuButton(); }, Ads_Network::none,
                             Ads_Network::none, false, true},
                      Moment{"restart", [](GameController& g) { g.restartButton(); }, Ads_Network::none,
                             Ads_Network::none, false, true},
                      Moment{"next", [](GameController& g) { g.nextButton(); }, Ads_Network::none,
                             Ads_Network::none, false, true}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace convoy
