#include "layouts/ad_test_panel_layout.h"

#include <string>

#include <gtest/gtest.h>

#include "ads/mediation/ads_manager.h"
#include "ads/testpanel/mediation_debugger.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

std::string text_of(TestEngine& t, const std::string& name) {
    SceneObject* object = t->find(name);
    if (object == nullptr || object->get_component<UiText>() == nullptr) {
        return "(no " + name + ")";
    }
    return object->get_component<UiText>()->text;
}

// The shipped game past its start-up screen (consent given), on the main menu.
void to_main_menu(TestEngine& t) {
    (void)testing::install_shipped_game(t);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(0));
    t.step_seconds(3.5);
    ASSERT_EQ(t->screens().current(), 1);
}

TEST(AdTestPanel, F10OnTheMainMenuOpensTheDebuggerOnlyWhileTheAdTraceIsOn) {
    TestEngine t;
    to_main_menu(t);
    t->input().queue_key_down(Key::kDebugPanel);
    t.step_frames(2);
    EXPECT_EQ(t->screens().current(), 1) << "debugLogEnable is off in the shipped configuration";
    t->find_component<AdsManager>()->debugLogEnable = true;
    t->input().queue_key_down(Key::kDebugPanel);
    t.step_frames(2);
    EXPECT_EQ(t->screens().name(t->screens().current()), "ad test panel");
    ASSERT_NE(t->find_component<MediationDebugger>(), nullptr);
    t->input().queue_key_down(Key::kDebugPanel);
    t.step_frames(2);
    EXPECT_EQ(t->screens().name(t->screens().current()), "ad test panel") << "only from the main menu";
}

// The debugger lives: each network's start and consent, each format's state and counts, and
// what a pressed button did.
TEST(AdTestPanel, DebuggerShowsEachNetworkAndFormatAndWhatAButtonDid) {
    TestEngine t;
    to_main_menu(t);
    ASSERT_TRUE(t->load_screen_now(6));
    t.step_frames(2);
    EXPECT_NE(text_of(t, "Debugger admob").find("AdMob\nstarted in "), std::string::npos)
        << text_of(t, "Debugger admob");
    EXPECT_NE(text_of(t, "Debugger admob").find("consent: npa=0"), std::string::npos);
    EXPECT_EQ(text_of(t, "Debugger chartboost banner"), "-");
    const std::string inter = text_of(t, "Debugger admob interstitial");
    EXPECT_TRUE(inter.rfind("ready, ", 0) == 0) << inter;
    EXPECT_NE(inter.find("1 req  1 fill  0 show"), std::string::npos) << inter;

    EXPECT_TRUE(t.press("ShowInterstitial"));  // AdMob, behind the splash
    t.step_frames(1);
    EXPECT_NE(text_of(t, "DebuggerStatus").find("Interstitials: AdMob"), std::string::npos);
    EXPECT_NE(text_of(t, "DebuggerStatus").find("nothing yet"), std::string::npos);
    t.step_seconds(1.5);
    EXPECT_NE(text_of(t, "DebuggerStatus").find("show admob interstitial | break shown by admob"),
              std::string::npos)
        << text_of(t, "DebuggerStatus");
    EXPECT_TRUE(text_of(t, "Debugger admob interstitial").rfind("showing ", 0) == 0);

    EXPECT_TRUE(t.press("OnUnityToggle"));
    t.step_frames(1);
    EXPECT_NE(text_of(t, "Debugger unity").find("Unity Ads (switched off)"), std::string::npos);
}

TEST(MediationDebugger, FormatCellsSayTheStateTheAgeAndTheCounts) {
    FormatStatus failed;
    failed.failed = true;
    failed.reason = "No fill";
    failed.retry_at = 13.2;
    failed.requests = 3;
    EXPECT_EQ(debugger_format_cell(AdNetwork::kAdColony, AdFormat::kInterstitial, failed, 10.0),
              "failed: No fill\nretry in 4 s\n3 req  0 fill  0 show");
    FormatStatus ready;
    ready.ready = true;
    ready.filled_at = 2.0;
    ready.requests = ready.fills = 1;
    EXPECT_EQ(debugger_format_cell(AdNetwork::kAdmob, AdFormat::kNative, ready, 14.5),
              "ready, 12 s old\n1 req  1 fill  0 show");
    FormatStatus loading;
    loading.loading = true;
    loading.requested_at = 9.6;
    EXPECT_EQ(debugger_format_cell(AdNetwork::kUnity, AdFormat::kBanner, loading, 10.0),
              "loading 0.4 s\n0 req  0 fill  0 show");
    EXPECT_EQ(debugger_format_cell(AdNetwork::kUnity, AdFormat::kMrec, loading, 10.0), "-");
    EXPECT_EQ(debugger_format_cell(AdNetwork::kAppLovin, AdFormat::kRewarded, FormatStatus{}, 1.0),
              "none\n0 req  0 fill  0 show");
}

}  // namespace
}  // namespace convoy
