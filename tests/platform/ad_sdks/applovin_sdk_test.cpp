/*
 * Tests the simulated AppLovin SDK, whose callbacks are shared by its ad units and carry the unit
 * id as an argument. A test starts a load, decides its outcome by format and id, and steps a frame
 * so that the queued callbacks reach the fixture's event list. State such as readiness and visible
 * banners is read directly from the SDK and the ad surface. Start-up, banners, interstitials,
 * rewarded ads and the unbinding of handlers are covered.
 */
#include "platform/ad_sdks/applovin_sdk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// The unit id is put into the ad event strings because one handler serves several units. Loading,
// display and hiding of rewarded ads are not bound here, which the last test relies on.
struct AppLovinFixture : ::testing::Test {
    std::vector<Connection> bound;  // the fixture's handlers, unbound with it
    TestEngine t;
    AppLovinSdk& sdk = t->services().set(std::make_unique<AppLovinSdk>(t.engine(), SimOptions{}));
    std::vector<std::string> events;

    void SetUp() override {
        auto& c = sdk.callbacks();
        bound.push_back(
            c.on_sdk_initialized.bind([this](const MaxSdkConfiguration&) { events.push_back("init"); }));
        bound.push_back(c.on_banner_loaded.bind(
            [this](const std::string& id, const MaxAdInfo&) { events.push_back("banner:" + id); }));
        bound.push_back(c.on_banner_load_failed.bind([this](const std::string& id, const MaxErrorInfo& e) {
            events.push_back("banner_failed:" + id + ":" + e.message);
        }));
        bound.push_back(c.on_interstitial_loaded.bind(
            [this](const std::string& id, const MaxAdInfo&) { events.push_back("i_loaded:" + id); }));
        bound.push_back(c.on_interstitial_displayed.bind(
            [this](const std::string& id, const MaxAdInfo&) { events.push_back("i_shown:" + id); }));
        bound.push_back(c.on_interstitial_hidden.bind(
            [this](const std::string& id, const MaxAdInfo&) { events.push_back("i_hidden:" + id); }));
        bound.push_back(c.on_interstitial_display_failed.bind(
            [this](const std::string& id, const MaxErrorInfo&, const MaxAdInfo&) {
                events.push_back("i_show_failed:" + id);
            }));
        bound.push_back(c.on_rewarded_received_reward.bind(
            [this](const std::string& id, const MaxReward& r, const MaxAdInfo&) {
                events.push_back("reward:" + id + ":" + r.label + ":" + std::to_string(r.amount));
            }));
    }
};

TEST_F(AppLovinFixture, KeyIsRecordedByLengthOnlyAndConsentStateFollowsStartUp) {
    sdk.set_sdk_key("secret-key-123");
    // The key has 14 characters, and that number is what the record holds. The loop below searches
    // the arguments recorded so far for a piece of the key itself.
    EXPECT_EQ(calls_named(sdk.calls(), "set_sdk_key")[0].arg("length"), "14");
    for (const auto& call : sdk.calls()) {
        for (const auto& [k, v] : call.args) {
            EXPECT_EQ(v.find("secret"), std::string::npos) << "the key never lands in a record";
        }
    }
    EXPECT_TRUE(sdk.sdk_key_matches("secret-key-123"));
    // The state is set before start-up but must stay hidden. The configuration reports kUnknown
    // until the completed start has been delivered, then kApplies.
    sdk.set_consent_dialog_state(MaxConsentDialogState::kApplies);
    sdk.initialize();
    EXPECT_FALSE(sdk.is_initialized());
    EXPECT_EQ(sdk.configuration().consent_dialog_state, MaxConsentDialogState::kUnknown);
    ASSERT_TRUE(sdk.complete_start());
    t.step_frames(1);
    EXPECT_TRUE(sdk.is_initialized());
    EXPECT_EQ(sdk.configuration().consent_dialog_state, MaxConsentDialogState::kApplies);
    sdk.set_has_user_consent(false);
    EXPECT_EQ(sdk.user_consents(), std::vector<bool>{false});
    EXPECT_EQ(events, std::vector<std::string>{"init"});
}

TEST_F(AppLovinFixture, BannerLoadsOnCreationAndIsDrawnOnlyWhileShown) {
    // Creating the banner already starts its load, so fail has something to decide without a
    // separate load call.
    sdk.create_banner("b1", MaxAdPosition::kBottomCenter);
    sdk.set_banner_extra_parameter("b1", "adaptive_banner", "true");
    sdk.set_banner_background_color("b1", MaxColor{0.5F, 0.5F, 0.5F, 1.0F});
    ASSERT_TRUE(sdk.fail(MaxFormat::kBanner, "b1", MaxErrorInfo{204, "No fill"}));
    t.step_frames(1);
    EXPECT_EQ(events.back(), "banner_failed:b1:No fill");
    EXPECT_EQ(calls_named(sdk.calls(), "banner.extra")[0].arg("key"), "adaptive_banner");
    // Colour parts are recorded as text with two decimals, so 0.5 becomes "0.50".
    EXPECT_EQ(calls_named(sdk.calls(), "banner.color")[0].arg("r"), "0.50");

    // Destroying and creating the unit again gives it a new load, which can now be filled after
    // the earlier failure.
    sdk.destroy_banner("b1");
    sdk.create_banner("b1", MaxAdPosition::kBottomCenter);
    sdk.fill(MaxFormat::kBanner, "b1");
    t.step_frames(1);
    EXPECT_EQ(events.back(), "banner:b1");
    // A loaded banner stays off the screen until show_banner is called. Once shown at the bottom
    // of a 480-high screen, its top is at 480 - 50 = 430.
    EXPECT_TRUE(visible_banners(t->services(), 640, 480).empty());
    sdk.show_banner("b1");
    auto rects = visible_banners(t->services(), 640, 480);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].y, 480 - 50);
    sdk.hide_banner("b1");
    EXPECT_TRUE(visible_banners(t->services(), 640, 480).empty());
}

TEST_F(AppLovinFixture, InterstitialCycleAndShowWhenNotReadyFailsToDisplay) {
    // Nothing is loaded yet, so this show fails. Its callback waits for the same frame as the
    // later fill and arrives first, because it was queued first.
    sdk.show_interstitial("i1");
    sdk.load_interstitial("i1");
    sdk.fill(MaxFormat::kInterstitial, "i1");
    t.step_frames(1);
    EXPECT_TRUE(sdk.is_interstitial_ready("i1"));
    sdk.show_interstitial("i1");
    // Readiness ends with the show itself, before display is decided.
    EXPECT_FALSE(sdk.is_interstitial_ready("i1"));
    sdk.display(MaxFormat::kInterstitial, "i1");
    t.step_frames(1);
    EXPECT_EQ(visible_overlays(t->services()).size(), 1u);
    sdk.hide(MaxFormat::kInterstitial, "i1");
    t.step_frames(1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"i_show_failed:i1", "i_loaded:i1", "i_shown:i1", "i_hidden:i1"}));
}

TEST_F(AppLovinFixture, UnboundHandlersReceiveNothing) {
    int hidden = 0;
    Connection connection =
        sdk.callbacks().on_rewarded_hidden.bind([&](const std::string&, const MaxAdInfo&) { ++hidden; });
    // The fixture binds no handler to this event, so the count is exactly 1 while the connection
    // is held and 0 after its reset.
    EXPECT_EQ(sdk.callbacks().on_rewarded_hidden.size(), 1U);
    connection.reset();
    EXPECT_EQ(sdk.callbacks().on_rewarded_hidden.size(), 0U);
    connection.reset();  // a second reset does nothing
    sdk.load_rewarded_ad("r1");
    sdk.fill(MaxFormat::kRewarded, "r1");
    t.step_frames(1);
    sdk.show_rewarded_ad("r1");
    sdk.display(MaxFormat::kRewarded, "r1");
    sdk.reward("r1", MaxReward{"gold", 3});
    // The hide is delivered in the same frame as the reward. With its handler unbound, the counter
    // stays 0 and the reward is still the last recorded event.
    sdk.hide(MaxFormat::kRewarded, "r1");
    t.step_frames(1);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(events.back(), "reward:r1:gold:3");
}

}  // namespace
}  // namespace convoy
