/*
 * Drives a simulated Chartboost SDK by hand and checks which delegate calls it makes and in what
 * order. A fixture places the SDK in the engine's services and turns delegate calls into strings
 * in one shared list. The tests play the network's part with complete_start, fill and dismiss,
 * then step a frame before they compare that list.
 */
#include "platform/ad_sdks/chartboost_sdk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

struct ChartboostFixture : ::testing::Test {
    // Declared first and so destroyed last, after the engine that holds the SDK; a Connection may
    // outlive the list it was bound to.
    std::vector<Connection> bound;  // the fixture's handlers, unbound with it
    TestEngine t;
    ChartboostSdk& sdk = t->services().set(std::make_unique<ChartboostSdk>(t.engine(), SimOptions{}));
    std::vector<std::string> events;

    void SetUp() override {
        auto& d = sdk.delegates();
        // The returned Connection has to be kept: dropping it would unbind the handler at once and
        // its events would be missing.
        bound.push_back(
            d.did_initialize.bind([this](bool ok) { events.push_back(ok ? "init:True" : "init:False"); }));
        bound.push_back(
            d.did_cache_interstitial.bind([this](const std::string& l) { events.push_back("cached:" + l); }));
        bound.push_back(
            d.did_fail_to_load_interstitial.bind([this](const std::string& l, ChartboostImpressionError e) {
                events.push_back("load_failed:" + l + ":" + to_string(e));
            }));
        bound.push_back(d.did_display_interstitial.bind(
            [this](const std::string& l) { events.push_back("display:" + l); }));
        bound.push_back(d.did_dismiss_interstitial.bind(
            [this](const std::string& l) { events.push_back("dismiss:" + l); }));
        bound.push_back(
            d.did_close_interstitial.bind([this](const std::string& l) { events.push_back("close:" + l); }));
    }
};

TEST_F(ChartboostFixture, ConsentValuesReachTheNetworkAsGiven) {
    sdk.create("app-1", "signature-xyz");
    sdk.add_data_use_consent(ChartboostGdprConsent::kBehavioral);
    sdk.add_data_use_consent(ChartboostCcpaConsent::kOptOutSale);
    auto created = calls_named(sdk.calls(), "create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arg("app_id"), "app-1");
    // The call log holds the signature's length instead of its text: "signature-xyz" is 9 + 1 + 3
    // = 13 characters.
    EXPECT_EQ(created[0].arg("signature_length"), "13");
    EXPECT_EQ(created[0].args.count("signature"), 0u);
    EXPECT_EQ(calls_named(sdk.calls(), "consent.gdpr")[0].arg("value"), "behavioral");
    EXPECT_EQ(calls_named(sdk.calls(), "consent.ccpa")[0].arg("value"), "opt_out_sale");
    sdk.complete_start(true);
    t.step_frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"init:True"});
}

TEST_F(ChartboostFixture, CachedInterstitialShowsAndIsCachedAgainWhenAutoCacheIsOn) {
    sdk.set_auto_cache_ads(true);
    sdk.cache_interstitial(kChartboostDefaultLocation);
    // The ad is cached under the constant and filled under the literal, so this holds only while
    // both name the same location.
    ASSERT_TRUE(sdk.fill("Default"));
    t.step_frames(1);
    EXPECT_TRUE(sdk.has_interstitial("Default"));
    sdk.show_interstitial("Default");
    t.step_frames(1);
    EXPECT_EQ(visible_overlays(t->services()).size(), 1u);
    ASSERT_TRUE(sdk.dismiss("Default"));
    t.step_frames(1);
    // One dismiss call yields two delegate calls, dismiss first and close second.
    EXPECT_EQ(events, (std::vector<std::string>{"cached:Default", "display:Default", "dismiss:Default",
                                                "close:Default"}));
    EXPECT_TRUE(sdk.fill("Default")) << "automatic caching asked for the next one";
}

TEST_F(ChartboostFixture, ShouldDisplayNoKeepsTheAdCachedAndShowWithoutCacheFails) {
    // Nothing has been cached yet, so the show is reported through the load failure delegate.
    sdk.show_interstitial("Default");
    t.step_frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"load_failed:Default:NoAdFound"});
    std::vector<std::string> asked;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    // The handler captures `asked` by reference; `bound` is declared after it, so the handler is
    // unbound before `asked` is destroyed.
    bound.push_back(sdk.delegates().should_display_interstitial.bind([&](const std::string& l) {
        asked.push_back(l);
        return false;
    }));
    sdk.cache_interstitial("Default");
    sdk.fill("Default");
    t.step_frames(1);
    sdk.show_interstitial("Default");
    t.step_frames(1);
    // There is a single entry because the first show came before this handler was bound.
    EXPECT_EQ(asked, std::vector<std::string>{"Default"});
    EXPECT_TRUE(sdk.has_interstitial("Default"));
    EXPECT_TRUE(visible_overlays(t->services()).empty());
}

TEST_F(ChartboostFixture, StagedDelegateCallsArriveOnTheNextDrain) {
    int reward = 0;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(
        sdk.delegates().did_complete_rewarded_video.bind([&](const std::string&, int r) { reward = r; }));
    sdk.stage([](ChartboostDelegates& d) { d.did_complete_rewarded_video.emit("Default", 25); });
    // The staged function has not run yet, so the reward is still 0; the next frame runs it and
    // sets 25.
    EXPECT_EQ(reward, 0);
    t.step_frames(1);
    EXPECT_EQ(reward, 25);
}

}  // namespace
}  // namespace convoy
