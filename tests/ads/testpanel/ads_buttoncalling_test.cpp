#include "ads/testpanel/ads_buttoncalling.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/loopback_http_server.h"
#include "support/online_ad_layer.h"

namespace convoy {
namespace {

// A button of the panel (a member operation, called on the panel).
using Press = std::function<void(AdsButtoncalling&)>;

class AdsPanelTest : public testing::AdsFixture {
protected:
    // The steps are in a fixed order: logging goes on before the panel exists, one frame lets both
    // objects start, and the log is cleared last so that counts and searches see only what a press
    // writes.
    void SetUp() override {
        build();
        ads->debugLogEnable = true;
        panel = &t->create_object("AdsPanel").add_component<AdsButtoncalling>();
        t.step_frames(1);
        t.log().clear();
    }
    // Not owned: the engine holds the component, and the pointer is no longer valid once the
    // panel's screen has been left.
    AdsButtoncalling* panel = nullptr;
};

// Interstitial buttons: the networks they name, first and second.
struct InterstitialCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Press press;
    Ads_Network first;
    // Ads_Network::none means that the button names no fallback, which also decides the expected
    // temp_SecondPriority.
    Ads_Network second;
};
const InterstitialCase kInterstitials[] = {
    {"ShowInterstitialAd", &AdsButtoncalling::ShowInterstitialAd, Ads_Network::Admob, Ads_Network::applovin},
    {"ShowInterstitial", &AdsButtoncalling::ShowInterstitial, Ads_Network::Admob, Ads_Network::none},
    {"ShowApplovin", &AdsButtoncalling::ShowApplovin, Ads_Network::applovin, Ads_Network::none},
    {"ShowChartBoost", &AdsButtoncalling::ShowChartBoost, Ads_Network::chartboost, Ads_Network::none},
    {"ShowUnityAd", &AdsButtoncalling::ShowUnityAd, Ads_Network::Unity, Ads_Network::none},
    {"showAdcolonyinterstitial", &AdsButtoncalling::showAdcolonyinterstitial, Ads_Network::adcolony,
     Ads_Network::none},
};

class AdsPanelInterstitial : public AdsPanelTest, public ::testing::WithParamInterface<InterstitialCase> {};

// The request is judged by the priorities it leaves in the ad layer, not by an ad being shown, so
// no network has to be ready.
TEST_P(AdsPanelInterstitial, AsksForTheInterstitialOfItsNetworks) {
    const InterstitialCase& c = GetParam();
    c.press(*panel);
    EXPECT_EQ(t.log().count("Show Interstital At Adsmanager "), 1U);
    EXPECT_EQ(ads->firstPriorityAd, c.first);
    EXPECT_EQ(ads->secondPriorityAd, c.second);
    // ShowInterstitialAd names AppLovin as its second choice and expects 0; the other five buttons
    // name none and expect -1.
    EXPECT_EQ(ads->temp_SecondPriority, c.second == Ads_Network::none ? -1 : 0)
        << "only a second choice re-arms the fallback";
}

INSTANTIATE_TEST_SUITE_P(Buttons, AdsPanelInterstitial, ::testing::ValuesIn(kInterstitials),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs a layer whose connectivity probe has succeeded, because the splash is withheld otherwise.
// It therefore sets up its own engine and server in place of the shared fixture.
TEST(AdsPanelSplash, EveryInterstitialButtonAsksForTheLoadingSplash) {
    testing::LoopbackServer server;
    testing::TestEngine t;
    testing::install_online_ad_layer(t, server);
    AdsManager* ads = testing::online_ad_layer(t);
    ASSERT_NE(ads, nullptr);
    auto& panel = t->create_object("AdsPanel").add_component<AdsButtoncalling>();
    for (const auto& c : kInterstitials) {
        // One layer serves all the rounds, so the splash is put out first; otherwise one left over
        // from the previous button would satisfy the check.
        ads->loadingAd_splash->set_active(false);
        c.press(panel);
        EXPECT_TRUE(ads->loadingAd_splash->active_self()) << c.name;
        // Lets the wait of this press run out, so that its delayed show does not fall into the
        // next button's round.
        t.step_seconds(1.1);  // the splash's real-time wait, then the show
    }
}

// Banner, medium-rectangle and rewarded buttons: the trace line of the ad layer operation
// each reaches (logging is on), and lines of other buttons that its operation writes too.
struct CallCase {
    const char* name;
    Press press;
    const char* line;
    // The default lets most rows leave this out; it is needed only where one operation calls
    // another that has its own button.
    std::vector<std::string> also = {};
};
// Builds a new list on each call. The suite takes its parameters from one, and the test body walks
// another to look for the lines of the other buttons.
std::vector<CallCase> call_cases() {
    return {
        {"ShowBanner", &AdsButtoncalling::ShowBanner, "ShowBanner At Adsmanager"},
        {"HideBanner", &AdsButtoncalling::HideBanner, "HideBanner At Adsmanager"},
        {"ShowAdmobBanner", &AdsButtoncalling::ShowAdmobBanner, "ShowAdmob_Banner At Adsmanager"},
        {"ShowUnityBanner", &AdsButtoncalling::ShowUnityBanner, "Show_Unity_BannerWhenReady At Adsmanager"},
        {"ShowApplovin_BANNER", &AdsButtoncalling::ShowApplovin_BANNER, "Show Applovin Banner At Adsmanager"},
        {"ShowAdcolonyBanner", &AdsButtoncalling::ShowAdcolonyBanner,
         "Show Banner Adcolony Ads At Adsmanager"},
        {"ShowAdmobmrecBanner", &AdsButtoncalling::ShowAdmobmrecBanner,
         "ShowAdmob Medium RectBanner At Adsmanager"},
        {"HideAdmobmrecBanner", &AdsButtoncalling::HideAdmobmrecBanner,
         "HideAdmob MediumRectBanner At Adsmanager"},
        {"ShowApplovin_mRecBANNER", &AdsButtoncalling::ShowApplovin_mRecBANNER,
         "Show Applovin mRecBanner At Adsmanager"},
        {"HideApplovin_mRecBANNER", &AdsButtoncalling::HideApplovin_mRecBANNER,
         "Hide Applovin mRecBanner At Adsmanager"},
        // No AdMob medium rectangle exists yet: it is requested and AppLovin's is shown.
        {"showmRecBanner",
         &AdsButtoncalling::showmRecBanner,
         "Show Medium Rect Banner At Adsmanager",
         {"Request MediumRectBanner Admob At Adsmanager", "Show Applovin mRecBanner At Adsmanager"}},
        {"hidemRecBanner",
         &AdsButtoncalling::hidemRecBanner,
         "Hide Medium Rect Banner At Adsmanager",
         {"HideAdmob MediumRectBanner At Adsmanager", "Hide Applovin mRecBanner At Adsmanager"}},
        {"ShowRewardeAd", &AdsButtoncalling::ShowRewardeAd, "ShowAdmob_RewardAd At Adsmanager"},
        {"ShowUnityRewardeAd", &AdsButtoncalling::ShowUnityRewardeAd, "ShowUnity_RewardAd At Adsmanager"},
        {"ShowApplovinRewardeAd", &AdsButtoncalling::ShowApplovinRewardeAd,
         "ShowAppLovin Rewarded Video At Adsmanager"},
        {"ShowAdcolony_RewardedVideo", &AdsButtoncalling::ShowAdcolony_RewardedVideo,
         "Show Adcolony Rewarded Video Ad"},
    };
}

class AdsPanelCall : public AdsPanelTest, public ::testing::WithParamInterface<CallCase> {};

// Checks both directions: the button's own line must be there, and the lines of the other rows
// must be missing unless the row allows them. This catches a button wired to a neighbour's
// operation as well as one that does too much.
TEST_P(AdsPanelCall, ReachesItsAdLayerOperationAndNoOtherButtonsOne) {
    const CallCase& c = GetParam();
    c.press(*panel);
    EXPECT_TRUE(t.log().contains(c.line));
    for (const auto& other : call_cases()) {
        // Held as a std::string so that the comparisons below go by text; two const char pointers
        // would be compared by address.
        const std::string line = other.line;
        // For hidemRecBanner this is true for its own line and for the two lines of
        // HideAdmobmrecBanner and HideApplovin_mRecBANNER, and false for the remaining thirteen
        // rows.
        const bool expected = line == c.line || std::find(c.also.begin(), c.also.end(), line) != c.also.end();
        EXPECT_EQ(t.log().contains(line), expected) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, AdsPanelCall, ::testing::ValuesIn(call_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsPanelTest, NativeButtonsShowAndHideTheNativePanel) {
    SceneObject& native = t->create_object("NativePanel");
    // Starts hidden, so that the first check can be met only by shownativead.
    native.set_active(false);
    ads->set_native_panel(&native, nullptr, nullptr, nullptr, nullptr, nullptr);
    // An ad is put in place by hand because nothing is loaded in this test. The parts of the panel
    // are passed as null, since only the visibility of the panel object is checked.
    ads->adNative = std::make_shared<AdmobNativeAd>("icon", "choices", "Headline", "Install", "Advertiser");
    panel->shownativead();
    EXPECT_TRUE(native.active_self());
    panel->hidenativead();
    EXPECT_FALSE(native.active_self());
}

// The teardown pauses before it destroys anything, and here the panel disappears during that
// pause. The work must therefore not depend on the panel that asked for it.
TEST_F(AdsPanelTest, DestroyAllAdsRunsTheTeardownToItsEndEvenWhenTheScreenIsLeft) {
    ads->ShowBanner();  // requests an AdMob banner (and the others)
    // Keeps its own handle to the banner, so its destroyed state can still be read after the
    // teardown.
    auto banner = AdsManager::admob_BannerView;
    ASSERT_TRUE(banner);
    const int screen = t.add_screen("next", [](Engine&) {});
    panel->DestroyAllAds();
    // The screen is left right after the press, before any frame has run; the next frame carries
    // out the change, well inside the pause.
    ASSERT_TRUE(t->screens().load(screen));
    t.step_frames(1);
    EXPECT_EQ(t->find("AdsPanel"), nullptr) << "the panel's screen is gone";
    EXPECT_FALSE(banner->destroyed()) << "after the pause of 0.15 s only";
    // A step of 0.2 s is enough to pass the 0.15 s pause.
    t.step_seconds(0.2);
    EXPECT_TRUE(banner->destroyed());
    EXPECT_TRUE(t.log().contains("destroy admob banner"));
}

// Network switches and the settings each flips.
struct ToggleCase {
    const char* name;
    Press press;
    // Pointers to members name a switch without a layer at hand, so one test body can read and
    // compare the fields of any row.
    bool AdsManager::*network;
    bool AdsManager::*banner;  // null: the network has no banner switch
};
const ToggleCase kToggles[] = {
    {"Admob", &AdsButtoncalling::OnAdmobToggle, &AdsManager::Enable_AdmobAdNetwork,
     &AdsManager::EnableAdmob_Banner},
    {"Unity", &AdsButtoncalling::OnUnityToggle, &AdsManager::Enable_UnityAdNetwork,
     &AdsManager::EnableUnity_Banner},
    {"Applovin", &AdsButtoncalling::OnApplovinToggle, &AdsManager::Enable_ApplovinAdNetwork,
     &AdsManager::EnableApplovin_Banner},
    {"Chartboost", &AdsButtoncalling::OnChartboostToggle, &AdsManager::Enable_ChartboostAdNetwork, nullptr},
    {"Adcolony", &AdsButtoncalling::OnAdcolonyToggle, &AdsManager::Enable_AdcolonyAdNetwork,
     &AdsManager::EnableAdcolony_Banner},
};

class AdsPanelToggle : public AdsPanelTest, public ::testing::WithParamInterface<ToggleCase> {};

// Looks at eleven switches: five networks, four banners and the two medium rectangles. The last
// two belong to no row, so no button may change them.
TEST_P(AdsPanelToggle, FlipsItsSwitchesOnlyAndTwiceRestoresThem) {
    const ToggleCase& c = GetParam();
    std::vector<bool AdsManager::*> all;
    for (const auto& toggle : kToggles) {
        all.push_back(toggle.network);
        if (toggle.banner != nullptr) {
            all.push_back(toggle.banner);
        }
    }
    all.push_back(&AdsManager::EnableAdmob_MediumRectBanner);
    all.push_back(&AdsManager::EnableApplovin_mRectBanner);
    // The banner switch stays on while the network goes off. A press must then give network on and
    // banner off, which a button that copied one value to both could not produce.
    ads->*c.network = false;  // one off, one on: each is flipped, not set
    const std::size_t calls_before = admob.calls().size() + unity.calls().size() + applovin.calls().size() +
                                     chartboost.calls().size() + adcolony.calls().size();
    c.press(*panel);
    for (auto field : all) {
        // A null banner matches nothing here, because only real switches were put into the list.
        const bool flipped = field == c.network || field == c.banner;
        // Relies on the switches being on by default: the pressed network goes from off to on, its
        // banner from on to off, and the others stay on.
        EXPECT_EQ(ads->*field, field == c.network ? true : !flipped) << "only its own switches change";
    }
    // The second press must bring back the mixed state from before the first: network off and,
    // where there is one, banner on.
    c.press(*panel);
    EXPECT_FALSE(ads->*c.network);
    if (c.banner != nullptr) {
        EXPECT_TRUE(ads->*c.banner);
    }
    EXPECT_EQ(admob.calls().size() + unity.calls().size() + applovin.calls().size() +
                  chartboost.calls().size() + adcolony.calls().size(),
              calls_before)
        << "a flip starts, loads and hides nothing";
}

INSTANTIATE_TEST_SUITE_P(Switches, AdsPanelToggle, ::testing::ValuesIn(kToggles),
                         [](const auto& info) { return std::string(info.param.name); });

// The switch gates the operations but does not start the network: the same request makes no load
// while AppLovin is off and exactly one after the second flip, although is_initialized is still
// false in between.
TEST_F(AdsPanelTest, TurningANetworkOnLaterStartsNothingButItsOperationsRunAgain) {
    panel->OnApplovinToggle();
    ads->Request_AppLovin_Interstitial();
    EXPECT_EQ(testing::count(applovin.calls(), "interstitial.load"), 0U) << "switched off";
    panel->OnApplovinToggle();
    EXPECT_FALSE(applovin.is_initialized());
    ads->Request_AppLovin_Interstitial();
    EXPECT_EQ(testing::count(applovin.calls(), "interstitial.load"), 1U);
}

class AdsPanelScreens : public AdsPanelTest {
protected:
    // Registers the screens before the base set-up builds the layer and its panel. Each screen
    // makes a panel of its own, so the tests here use current_panel and not the inherited pointer.
    void SetUp() override {
        first = t.add_screen(
            "first", [](Engine& e) { e.create_object("AdsPanel").add_component<AdsButtoncalling>(); });
        t.add_screen("second",
                     [](Engine& e) { e.create_object("AdsPanel").add_component<AdsButtoncalling>(); });
        last = t.add_screen("last",
                            [](Engine& e) { e.create_object("AdsPanel").add_component<AdsButtoncalling>(); });
        AdsPanelTest::SetUp();
    }
    // The panel of the screen now loaded.
    AdsButtoncalling& current_panel() {
        auto* found = t->find("AdsPanel");
        EXPECT_NE(found, nullptr);
        return *found->get_component<AdsButtoncalling>();
    }
    // Loads the screen at once, then runs a frame so that the new panel has started before a
    // button is pressed.
    void go(int screen) {
        ASSERT_TRUE(t->load_screen_now(screen));
        t.step_frames(1);
    }
    int first = 0;
    int last = 0;
};

TEST_F(AdsPanelScreens, NextAndPrevMoveOneScreenAlongTheList) {
    go(first);
    current_panel().NextScene();
    // A button only asks for the move; the screen changes on the following frame. The panel is
    // looked up again afterwards because the old one went with its screen.
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), first + 1);
    current_panel().PrevScene();
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), first);
}

TEST_F(AdsPanelScreens, MovesThatWouldLeaveTheListAreRefusedAndTheScreenStays) {
    go(last);
    // Drops whatever loading the screen wrote, so that the refusal must be the only line in the
    // log.
    t.log().clear();
    current_panel().NextScene();
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), last);
    ASSERT_EQ(t.log().lines().size(), 1U);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the text. The rest of the line is left open.
    EXPECT_EQ(t.log().lines()[0].rfind("screen load refused: index " + std::to_string(last + 1), 0), 0U);

    // Uses the real start of the list, since the refused index must be exactly -1.
    go(0);
    t.log().clear();
    current_panel().PrevScene();
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), 0);
    EXPECT_EQ(t.log().lines().size(), 1U);
    EXPECT_EQ(t.log().lines()[0].rfind("screen load refused: index -1", 0), 0U);
}

// Runs with neither the fixture nor a layer built beforehand, so the first press has to bring the
// layer into being.
TEST(AdsPanelWithoutSdks, ButtonsMakeTheAdLayerFromItsTemplateAndHarmNothing) {
    testing::TestEngine t;
    auto& panel = t->create_object("AdsPanel").add_component<AdsButtoncalling>();
    panel.OnChartboostToggle();
    AdsManager* ads = AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    // The template has this switch on, so the one flip leaves it off. That shows the press acted
    // on the new layer and was not lost while making it.
    EXPECT_FALSE(ads->Enable_ChartboostAdNetwork);
    panel.ShowBanner();
    panel.ShowInterstitialAd();
    panel.ShowAdcolony_RewardedVideo();
    panel.DestroyAllAds();
    // Gives delayed work time to run with no networks present, including the teardown's 0.15 s
    // pause.
    t.step_seconds(1.2);
    EXPECT_TRUE(t.log().contains("instance not created********"));
}

}  // namespace
}  // namespace convoy
