/*
 * Drives the simulated AdColony SDK through a test engine and checks the callbacks it raises, the
 * calls it records and the overlays and banners it puts on screen. With default options an outcome
 * lands only when a test decides it, with calls such as fill, open or close, and the matching
 * callback runs during the next stepped frame. The fixture turns callbacks into strings in one
 * list, so a test compares content and order together. The last test uses realistic mode, where
 * outcomes arrive by themselves as time is stepped.
 */
#include "platform/ad_sdks/adcolony_sdk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Members initialise in declaration order, so the engine has to stay above sdk, a reference to the
// instance handed to the engine's services. Requests name just a zone, while show, open and close
// take the ad itself, so last_ad and last_view keep what the latest callback delivered.
struct AdColonyFixture : ::testing::Test {
    std::vector<Connection> bound;  // the fixture's handlers, unbound with it
    TestEngine t;
    AdColonySdk& sdk = t->services().set(std::make_unique<AdColonySdk>(t.engine(), SimOptions{}));
    std::vector<std::string> events;
    AdColonyAd last_ad;
    AdColonyView last_view;

    void SetUp() override {
        auto& c = sdk.callbacks();
        bound.push_back(c.on_configuration_completed.bind([this](const std::vector<AdColonyZone>& z) {
            events.push_back("configured:" + std::to_string(z.size()));
        }));
        bound.push_back(c.on_request_interstitial.bind([this](const AdColonyAd& ad) {
            last_ad = ad;
            events.push_back("filled:" + ad->zone_id);
        }));
        bound.push_back(c.on_request_interstitial_failed_with_zone.bind(
            [this](const std::string& z) { events.push_back("failed:" + z); }));
        bound.push_back(
            c.on_opened.bind([this](const AdColonyAd& ad) { events.push_back("opened:" + ad->zone_id); }));
        bound.push_back(
            c.on_closed.bind([this](const AdColonyAd& ad) { events.push_back("closed:" + ad->zone_id); }));
        bound.push_back(c.on_expiring.bind(
            [this](const AdColonyAd& ad) { events.push_back("expiring:" + ad->zone_id); }));
        // The success flag is written as a word, so a reward of 2 gold that was not granted reads
        // "reward:zr:False:gold:2".
        bound.push_back(c.on_reward_granted.bind(
            [this](const std::string& z, bool ok, const std::string& name, int amount) {
                events.push_back("reward:" + z + ":" + (ok ? "True" : "False") + ":" + name + ":" +
                                 std::to_string(amount));
            }));
        bound.push_back(c.on_ad_view_loaded.bind([this](const AdColonyView& v) {
            last_view = v;
            events.push_back("view_loaded:" + v->zone_id);
        }));
        bound.push_back(c.on_ad_view_failed_to_load.bind(
            [this](const AdColonyView& v) { events.push_back("view_failed:" + v->zone_id); }));
    }
};

TEST_F(AdColonyFixture, ConfigurationCarriesTheConsentOfTheAppOptionsAndItsZones) {
    AdColonyAppOptions options;
    options.set_privacy_consent_string(AdColonyPrivacyFramework::kGdpr, "1");
    options.set_privacy_framework_required(AdColonyPrivacyFramework::kGdpr, true);
    sdk.configure("app-1", options, {"zi", "zb", "zr"});
    auto call = calls_named(sdk.calls(), "configure").at(0);
    EXPECT_EQ(call.arg("app_id"), "app-1");
    EXPECT_EQ(call.arg("zones"), "zi,zb,zr");
    EXPECT_EQ(call.arg("gdpr_consent"), "1");
    EXPECT_EQ(call.arg("gdpr_required"), "true");
    ASSERT_TRUE(sdk.app_options().has_value());
    // Called without a list, completion reports the three zones passed to configure. The later
    // call passes an explicit empty list and reports 0 instead.
    ASSERT_TRUE(sdk.complete_configuration());
    t.step_frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"configured:3"});
    // Fresh options must not inherit the "1" from the first configure. The call log keeps growing,
    // so this second call is read at index 1.
    sdk.configure("app-1", AdColonyAppOptions{}, {"zi"});
    EXPECT_EQ(calls_named(sdk.calls(), "configure").at(1).arg("gdpr_consent"), "")
        << "no consent given, none sent";
    sdk.complete_configuration(std::vector<AdColonyZone>{});
    t.step_frames(1);
    EXPECT_EQ(events.back(), "configured:0");
}

TEST_F(AdColonyFixture, FullScreenAdFillsOpensRewardsAndCloses) {
    sdk.request_interstitial("zr", AdColonyAdOptions{false, false});
    EXPECT_EQ(calls_named(sdk.calls(), "interstitial.request")[0].arg("options"), "pre=false,post=false");
    ASSERT_TRUE(sdk.fill("zr"));
    EXPECT_FALSE(sdk.fill("zr")) << "one request, one outcome";
    t.step_frames(1);
    ASSERT_TRUE(last_ad);
    // Showing does not open the ad here. The test decides that with open, and the overlay is
    // counted after the following frame.
    sdk.show(last_ad);
    ASSERT_TRUE(sdk.open(last_ad));
    t.step_frames(1);
    EXPECT_EQ(visible_overlays(t->services()).size(), 1u);
    // Reward and close are both decided before a single frame, so the expected list also checks
    // that they are delivered in the order they were made.
    sdk.grant_reward("zr", false, "gold", 2);
    sdk.close(last_ad);
    t.step_frames(1);
    EXPECT_TRUE(visible_overlays(t->services()).empty());
    EXPECT_EQ(events,
              (std::vector<std::string>{"filled:zr", "opened:zr", "reward:zr:False:gold:2", "closed:zr"}));
}

TEST_F(AdColonyFixture, ExpiredAdCannotBeShownAndFailedRequestNamesItsZone) {
    sdk.request_interstitial("zi");
    EXPECT_EQ(calls_named(sdk.calls(), "interstitial.request")[0].arg("options"), "none");
    // This settles the first request before the second exists, so the fail below can fall only on
    // the second. The failure callback carries a zone name and no ad, which leaves last_ad holding
    // the filled one.
    sdk.fill("zi");
    sdk.request_interstitial("zi");
    sdk.fail("zi");
    t.step_frames(1);
    ASSERT_TRUE(sdk.expire(last_ad));
    t.step_frames(1);
    EXPECT_TRUE(last_ad->expired);
    sdk.show(last_ad);
    EXPECT_FALSE(sdk.open(last_ad));
    EXPECT_EQ(events, (std::vector<std::string>{"filled:zi", "failed:zi", "expiring:zi"}));
}

TEST_F(AdColonyFixture, AdViewLoadsAtItsPositionAndHidesShowsAndDestroys) {
    // Two requests for one zone wait together and differ only in position. The failure takes the
    // bottom one and the fill takes the top one, so the position of the loaded view tells which
    // request it answered.
    sdk.request_ad_view("zb", kAdColonyBannerSize, AdColonyAdPosition::kBottom);
    sdk.request_ad_view("zb", kAdColonyBannerSize, AdColonyAdPosition::kTop);
    ASSERT_TRUE(sdk.fail_view("zb"));
    ASSERT_TRUE(sdk.fill_view("zb"));
    t.step_frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"view_failed:zb", "view_loaded:zb"}));
    ASSERT_TRUE(last_view);
    EXPECT_EQ(last_view->position, AdColonyAdPosition::kTop) << "outcomes land in request order";
    auto rects = visible_banners(t->services(), 400, 300);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].y, 0);
    // Hiding, showing and destroying change the visible banners at once. No frame is stepped
    // between these calls and their checks, unlike the callbacks above.
    sdk.hide_ad_view(last_view);
    EXPECT_TRUE(visible_banners(t->services(), 400, 300).empty());
    sdk.show_ad_view(last_view);
    EXPECT_EQ(visible_banners(t->services(), 400, 300).size(), 1u);
    sdk.destroy_ad_view(last_view);
    EXPECT_TRUE(visible_banners(t->services(), 400, 300).empty());
}

TEST(AdColonyRealistic, RewardedZonePaysAtTheEndOfItsShow) {
    TestEngine t;
    // The simulation values are a fill chance of 1.0, 0.2 seconds to load and 0.5 seconds of show,
    // followed by the seed 9. Both waits below therefore end well within their limit of 2.0.
    auto& sdk = t->services().set(std::make_unique<AdColonySdk>(
        t.engine(), SimOptions{SimMode::kRealistic, NetworkSimulation{1.0, 0.2, 0.5}, 9}));
    sdk.set_zone_rewarded("zr", true);
    std::vector<std::string> events;
    AdColonyAd ad;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(sdk.callbacks().on_request_interstitial.bind([&](const AdColonyAd& a) { ad = a; }));
    bound.push_back(sdk.callbacks().on_reward_granted.bind(
        [&](const std::string&, bool, const std::string&, int) { events.push_back("reward"); }));
    bound.push_back(sdk.callbacks().on_closed.bind([&](const AdColonyAd&) { events.push_back("closed"); }));
    sdk.request_interstitial("zr", AdColonyAdOptions{});
    ASSERT_TRUE(t.step_until([&] { return ad != nullptr; }, 2.0));
    sdk.show(ad);
    // Waiting for two events rather than for the close lets the next check compare their order.
    // Neither grant_reward nor close is called, so both must come from the simulated show.
    ASSERT_TRUE(t.step_until([&] { return events.size() == 2; }, 2.0));
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
}

}  // namespace
}  // namespace convoy
