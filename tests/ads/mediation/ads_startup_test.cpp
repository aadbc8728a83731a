#include <chrono>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_client.h"
#include "support/loopback_http_server.h"

namespace convoy {
namespace {

using testing::AdsFixture;
using testing::count;

// Screen numbers are positions in the list that SetUp fills, so these constants hold only while
// "start-up" is added first and "main menu" second. A test that adds a further screen gets number
// 2.
constexpr int kStartUp = 0;
constexpr int kMainMenu = 1;

class AdsStartUp : public AdsFixture {
protected:
    // Leaves the engine on the start-up screen before any ad layer exists. Each test calls build
    // itself, because the stored answer has to be in place before the layer wakes.
    void SetUp() override {
        t.add_screen("start-up", [](Engine&) {});
        t.add_screen("main menu", [](Engine& e) { e.create_object("MainMenu"); });
        ASSERT_TRUE(t->load_screen_now(kStartUp));
    }
    // Adds up start calls, not distinct networks: the sum is 5 when each network has started once.
    // AdColony and Chartboost have no "initialize" call, so their "configure" and "create" calls
    // stand for the start.
    std::size_t networks_started() {
        return count(admob.calls(), "initialize") + count(applovin.calls(), "initialize") +
               count(unity.calls(), "initialize") + count(adcolony.calls(), "configure") +
               count(chartboost.calls(), "create");
    }
};

// The ten seconds are well past the three-second move delay, so still being on the start-up screen
// means that the layer waits for the answer and is not merely slow.
TEST_F(AdsStartUp, FirstLaunchStoresUnansweredShowsTheDialogAndWaits) {
    build(std::nullopt);
    EXPECT_TRUE(dialog->active_self());
    t.step_seconds(10);
    // The fallback 99 tells a stored -1 from a missing key; a fallback of -1 would pass even if
    // nothing had been written.
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy", 99), -1);
    EXPECT_EQ(networks_started(), 0U);
    EXPECT_EQ(t->screens().current(), kStartUp);
}

// A damaged answer outside -1, 0, 1 counts as no answer: the dialog is shown again, with one
// line naming the value, instead of the start-up waiting for ever.
class AdsStartUpDamagedAnswer : public AdsStartUp, public ::testing::WithParamInterface<int> {};

TEST_P(AdsStartUpDamagedAnswer, AsksTheConsentQuestionAgain) {
    const int damaged = GetParam();
    build(damaged);
    EXPECT_TRUE(dialog->active_self());
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy"), -1);
    EXPECT_EQ(t.log().count("GDPRPolicy " + std::to_string(damaged) +
                            " is not -1, 0 or 1: the consent question is asked again"),
              1U);
    // Two frames are what a valid stored answer needs before the networks start, so a total of
    // zero here shows that the damaged value was not taken for an answer.
    t.step_frames(2);
    EXPECT_EQ(networks_started(), 0U);
    // The repaired state must still accept an answer: it is stored as 1 and the networks start
    // from it.
    ads->SetGDPRActivation(true);
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy"), 1);
    EXPECT_EQ(count(unity.calls(), "initialize"), 1U);
}

INSTANTIATE_TEST_SUITE_P(Values, AdsStartUpDamagedAnswer,
                         ::testing::Values(2, -2, std::numeric_limits<int>::max(),
                                           std::numeric_limits<int>::min()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the minus sign is spelled out. The value is widened
                             // before it is negated because the smallest int has no positive
                             // counterpart in int: -2147483648 becomes "minus_2147483648".
                             return info.param < 0
                                        ? "minus_" + std::to_string(-static_cast<long long>(info.param))
                                        : std::to_string(info.param);
                         });

// Follows one "yes" to every network. The consent calls are compared by value because each network
// words it differently: "behavioral" and "opt_in_sale" for Chartboost, "true" for Unity Ads, "1"
// for AdColony.
TEST_F(AdsStartUp, AgreeingPassesConsentStartsTheNetworksAndMovesAfterTheDelay) {
    build(-1);
    // Lets the sequence read the stored -1 and settle into waiting, so that the answer arrives in
    // the middle of the wait. The test of the first frame covers the other order.
    t.step_frames(2);
    ads->SetGDPRActivation(true);
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy"), 1);
    EXPECT_FALSE(dialog->active_self());
    EXPECT_EQ(calls_named(chartboost.calls(), "create").at(0).arg("app_id"), "cb-app");
    EXPECT_EQ(calls_named(chartboost.calls(), "consent.gdpr").at(0).arg("value"), "behavioral");
    EXPECT_EQ(calls_named(chartboost.calls(), "consent.ccpa").at(0).arg("value"), "opt_in_sale");
    ASSERT_EQ(unity.metadata().size(), 1U);
    EXPECT_EQ(unity.metadata()[0].category, "gdpr");
    EXPECT_EQ(unity.metadata()[0].entries.at("consent"), "true");
    auto configure = calls_named(adcolony.calls(), "configure").at(0);
    EXPECT_EQ(configure.arg("gdpr_consent"), "1");
    EXPECT_EQ(configure.arg("gdpr_required"), "true");
    EXPECT_EQ(configure.arg("zones"), "zone-inter,zone-banner,zone-rewarded");
    EXPECT_TRUE(applovin.user_consents().empty()) << "AppLovin had not started";
    EXPECT_EQ(count(applovin.calls(), "initialize"), 1U);
    // The recorded call carries the length of the key, so the check needs no copy of the key
    // itself.
    EXPECT_EQ(calls_named(applovin.calls(), "set_sdk_key").at(0).arg("length"), "86");
    auto unity_init = calls_named(unity.calls(), "initialize").at(0);
    EXPECT_EQ(unity_init.arg("game_id"), "unity-game");
    EXPECT_EQ(unity_init.arg("test_mode"), "false");
    EXPECT_EQ(unity_init.arg("per_placement_load"), "true");
    EXPECT_EQ(count(chartboost.calls(), "interstitial.cache"), 1U);
    EXPECT_EQ(calls_named(chartboost.calls(), "auto_cache").at(0).arg("on"), "true");
    // Together the two steps bracket the delay: no move 2.9 s after the answer, and the move made
    // by 3.1 s.
    t.step_seconds(2.9);
    EXPECT_EQ(t->screens().current(), kStartUp);
    t.step_seconds(0.2);
    EXPECT_EQ(t->screens().current(), kMainMenu);
    EXPECT_NE(AdsManager::instance(), nullptr) << "the ad layer survives the move";
}

// An answer before the start-up sequence has read the store (the very first frame) is an
// answer of this run: the networks start once, from the answer, and one move is made.
TEST_F(AdsStartUp, AnAnswerInTheFirstFrameStartsEachNetworkOnceAndMovesOnce) {
    // Gives a move past the main menu a place to land, so the final screen check would show it.
    t.add_screen("mode selection", [](Engine& e) { e.create_object("ModeSelection"); });
    build(-1);
    // No frame is stepped between build and this answer, so the sequence still has its read of the
    // store ahead of it. If it took the stored 1 as a second reason to start, the counts below
    // would be 2.
    ads->SetGDPRActivation(true);
    t.step_seconds(10);
    EXPECT_EQ(count(admob.calls(), "initialize"), 1U);
    EXPECT_EQ(count(applovin.calls(), "initialize"), 1U);
    EXPECT_EQ(count(unity.calls(), "initialize"), 1U);
    EXPECT_EQ(count(adcolony.calls(), "configure"), 1U);
    EXPECT_EQ(count(chartboost.calls(), "interstitial.cache"), 1U);
    EXPECT_EQ(t->screens().current(), kMainMenu);
}

// The move after the start-up goes where the layout says (the executable's --screen N), and
// nowhere for an ad layer that is not the start-up screen's.
TEST_F(AdsStartUp, TheMoveGoesToTheNamedScreenOrNowhere) {
    t.add_screen("mode selection", [](Engine& e) { e.create_object("ModeSelection"); });
    build(1);
    // The target may still be set after build, since it is used only when the move is made. With a
    // stored answer the networks start on the second frame and the move follows about three
    // seconds later, inside the 3.5 s stepped here.
    ads->scene_load_screen = 2;
    t.step_seconds(3.5);
    EXPECT_EQ(t->screens().current(), 2);
    ads->move_after_start_up = false;
    // The load takes effect on the next frame, hence the single step before the new answer. The ad
    // layer has survived both moves, so the same object is asked again, now with its move switched
    // off.
    t->screens().load(kStartUp);
    t.step_frames(1);
    ads->SetGDPRActivation(true);
    t.step_seconds(5);
    EXPECT_EQ(t->screens().current(), kStartUp);
}

// A refusal still starts the networks, but each is told so in its own terms. AdMob gets no consent
// call here; the answer travels as the "npa" extra of every ad request.
TEST_F(AdsStartUp, DecliningStoresZeroAndLaterAdmobRequestsCarryNpaOne) {
    build(-1);
    t.step_frames(2);
    ads->SetGDPRActivation(false);
    EXPECT_EQ(t.prefs().get_int("GDPRPolicy"), 0);
    EXPECT_EQ(calls_named(chartboost.calls(), "consent.gdpr").at(0).arg("value"), "non_behavioral");
    EXPECT_EQ(calls_named(chartboost.calls(), "consent.ccpa").at(0).arg("value"), "opt_out_sale");
    EXPECT_EQ(unity.metadata().at(0).entries.at("consent"), "false");
    auto configure = calls_named(adcolony.calls(), "configure").at(0);
    EXPECT_EQ(configure.arg("gdpr_consent"), "0");
    EXPECT_EQ(configure.arg("gdpr_required"), "false");
    // AdMob's first loads wait for its start to complete, and the frame after it lets the layer
    // act on the completion. Without both steps the lists below would be empty.
    ASSERT_TRUE(admob.complete_start());
    t.step_frames(1);
    for (const char* op : {"banner.load", "interstitial.load", "rewarded.load"}) {
        auto loads = calls_named(admob.calls(), op);
        // The loop over the loads would pass without checking anything if the list were empty, so
        // emptiness is ruled out first.
        ASSERT_FALSE(loads.empty()) << op;
        for (const auto& load : loads) {
            EXPECT_EQ(load.arg("extra.npa"), "1") << op;
        }
    }
}

// The counterpart of the refusal test: a stored 1 gives "npa" the value "0". The answer comes from
// the store alone, with no call to SetGDPRActivation in this run.
TEST_F(AdsStartUp, StoredConsentMakesAdmobRequestsCarryNpaZero) {
    build(1);
    t.step_frames(2);  // a second launch: the networks start on the frame after the start
    ASSERT_TRUE(admob.complete_start());
    t.step_frames(1);
    for (const char* op : {"banner.load", "interstitial.load", "rewarded.load"}) {
        auto loads = calls_named(admob.calls(), op);
        ASSERT_FALSE(loads.empty()) << op;
        EXPECT_EQ(loads.at(0).arg("extra.npa"), "0") << op;
    }
}

TEST_F(AdsStartUp, AnswerAfterAppLovinStartedWithConsentApplyingReachesIt) {
    build(-1);
    t.step_frames(2);
    // The unanswered question keeps the layer from starting AppLovin, so the test starts it by
    // hand. The dialog state has to be set and the start completed before the answer; in the
    // agreeing test, where AppLovin had not started, no consent reaches it.
    applovin.set_consent_dialog_state(MaxConsentDialogState::kApplies);
    applovin.initialize();
    applovin.complete_start();
    t.step_frames(1);
    ads->SetGDPRActivation(true);
    // Comparing the whole list also proves that the consent was passed exactly once.
    EXPECT_EQ(applovin.user_consents(), std::vector<bool>{true});
}

// With a stored answer the dialog stays shut and the networks start by themselves. Chartboost,
// Unity Ads and AppLovin receive consent only from an answer given during the run, so their
// records must show none.
TEST_F(AdsStartUp, SecondLaunchStartsOneFrameAfterTheStartWithoutConsentData) {
    build(1);
    EXPECT_FALSE(dialog->active_self());
    t.step_frames(1);
    EXPECT_EQ(networks_started(), 0U) << "the sequence waits one frame";
    t.step_frames(1);
    EXPECT_EQ(networks_started(), 5U);
    EXPECT_TRUE(calls_named(chartboost.calls(), "consent.gdpr").empty());
    EXPECT_TRUE(unity.metadata().empty());
    EXPECT_TRUE(applovin.user_consents().empty());
    auto configure = calls_named(adcolony.calls(), "configure").at(0);
    EXPECT_EQ(configure.arg("gdpr_consent"), "");
    t.step_seconds(3.1);
    EXPECT_EQ(t->screens().current(), kMainMenu);
}

TEST_F(AdsStartUp, AdmobStartUpCompletionRequestsItsFirstAdsInOrder) {
    build(1);
    t.step_frames(2);
    // The expected lines are trace lines, so logging has to be on before the start is completed.
    ads->debugLogEnable = true;
    ASSERT_TRUE(admob.complete_start("Ready"));
    t.step_frames(1);
    const std::vector<std::string> order = {
        "Google Mobile ads initialized status : Ready", "RequestBanner Admob At Adsmanager",
        "Request MediumRectBanner Admob At Adsmanager", "Request Interstitial At Adsmanager",
        "Request_Admob_RewardAdVideo At Adsmanager",    "Request Native Admob At Adsmanager"};
    // Each search begins where the previous line was found, so a line that exists only earlier in
    // the log fails. The index is signed because a negative result means "not found".
    long at = 0;
    for (const auto& line : order) {
        at = t.log().find(line, static_cast<std::size_t>(at));
        ASSERT_GE(at, 0) << line;
    }
}

TEST_F(AdsStartUp, AllSwitchesOffStartsNothingAndStillMovesOn) {
    build(0);
    // The switches can be turned off after build because the sequence waits a frame before it
    // starts the networks.
    ads->Enable_AdmobAdNetwork = ads->Enable_UnityAdNetwork = ads->Enable_ApplovinAdNetwork = false;
    ads->Enable_ChartboostAdNetwork = ads->Enable_AdcolonyAdNetwork = false;
    ads->debugLogEnable = true;
    t.step_seconds(3.2);
    EXPECT_EQ(networks_started(), 0U);
    EXPECT_EQ(t->screens().current(), kMainMenu);
    EXPECT_TRUE(t.log().contains("Initialization of All ads At adsmanager"));
    // Logging is on, as the line before proves, so the absence of this trace means that AdMob's
    // start was not entered.
    EXPECT_FALSE(t.log().contains("InitializeGoogleMobileAds At Adsmanager"));
}

// No reachable device is installed here, unlike in start_online. The splash is then withheld even
// though the third argument of ShowInterstitial asks for it.
TEST_F(AdsStartUp, OfflineDeviceNeverAllowsTheSplash) {
    build(1);
    ads->debugLogEnable = true;
    t.step_frames(2);
    EXPECT_TRUE(t.log().contains("mobile internet is off"));
    EXPECT_FALSE(ads->splash_allowed());
    ads->ShowInterstitial(Ads_Network::Admob, Ads_Network::none, true);
    EXPECT_FALSE(splash->active_self());
}

class AdsConnectivity : public AdsStartUp {
protected:
    // A reachable device whose probe goes to `path` on a loopback server.
    void start_online(const std::string& path, bool debug_log) {
        // The reachable device and the HTTP client are in place before the layer is built. The
        // probe address and the logging switch can follow, because no frame has run yet.
        t->services().set(std::make_unique<Connectivity>("/", Reachability::kViaLocalNetwork));
        t->services().set(std::make_unique<HttpClient>(t->main_thread()));
        build(1);
        ads->probe_url = server.url(path);
        ads->debugLogEnable = debug_log;
    }
    // Runs frames until the probe has answered (the request runs on a worker in real time).
    bool probe_answered() {
        // The limit is real time, as the worker's request does not follow the stepped clock. With
        // a pause of 2 ms per round, five seconds allow at most 2500 frames.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            t.step_frames(1);
            if (t.log().contains("Success on internet check") ||
                t.log().contains("Error on internet check")) {
                // Either outcome ends the wait, so true means only "answered"; the caller checks
                // which line was written.
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Belongs to the fixture so that it outlives the probe of the test. As a member of the derived
    // class it is destroyed before the members of the base.
    testing::LoopbackServer server;
};

TEST_F(AdsConnectivity, AnsweringProbeAllowsTheSplashBeforeInterstitials) {
    start_online("/ok", true);
    ASSERT_TRUE(probe_answered());
    EXPECT_TRUE(t.log().contains("mobile internet is on"));
    EXPECT_TRUE(t.log().contains("Success on internet check"));
    EXPECT_TRUE(t.log().contains("Internet Available!"));
    EXPECT_TRUE(ads->splash_allowed());
    ads->ShowInterstitial(Ads_Network::Admob, Ads_Network::none, true);
    EXPECT_TRUE(splash->active_self());
    t.step_seconds(1.1);  // loadingAd_DelayTime of real time
    EXPECT_FALSE(splash->active_self());
    // The splash comes only when the caller asks for it.
    ads->ShowInterstitial(Ads_Network::Admob, Ads_Network::none, false);
    EXPECT_FALSE(splash->active_self());
}

// The device still counts as reachable, so the failed probe alone must keep the splash off. With
// logging off, the error line is also the only sign that the probe has ended.
TEST_F(AdsConnectivity, FailingProbeKeepsTheSplashOffAndItsLineIsAlwaysWritten) {
    start_online("/missing", false);
    ASSERT_TRUE(probe_answered());
    EXPECT_TRUE(t.log().contains("Error on internet check"));
    EXPECT_FALSE(t.log().contains("mobile internet is on"));  // a trace line: logging is off
    EXPECT_FALSE(t.log().contains("Internet Not Available"));
    EXPECT_FALSE(ads->splash_allowed());
    ads->ShowInterstitial(Ads_Network::Admob, Ads_Network::none, true);
    EXPECT_FALSE(splash->active_self());
}

TEST_F(AdsStartUp, EnableAndCreationLinesFollowTheLoggingSwitch) {
    t.prefs().set_int("GDPRPolicy", 1);
    // Holding the build open lets the switch be set before the layer wakes. Set after end_build,
    // it would come too late for the three lines expected below.
    t->begin_build();
    AdsManager& layer = t->create_object("Adsmanager").add_component<AdsManager>();
    layer.debugLogEnable = true;
    t->end_build();
    // Compares the whole log, so an extra line or another order fails too. "Started" is left for
    // the first frame.
    EXPECT_EQ(t.log().lines(), (std::vector<std::string>{"Adsmanager Awaked", "instance created in awake",
                                                         "Adsmanager Enabled"}));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("Adsmanager Started"));
}

}  // namespace
}  // namespace convoy
