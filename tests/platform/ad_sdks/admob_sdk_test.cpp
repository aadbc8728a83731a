/*
 * Exercises the simulated AdMob SDK, in which an ad is an object with its own callbacks, from
 * creation through load, show and close or destruction. In the default mode a test loads an ad,
 * decides the outcome through the SDK and steps a frame, and only then does the callback run.
 * Several tests act in the gap between decision and delivery to check that destroying, dropping or
 * reloading an ad discards the pending outcome. The realistic tests decide nothing themselves and
 * measure when outcomes arrive.
 */
#include "platform/ad_sdks/admob_sdk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// The engine must be declared above sdk, whose initialiser uses it. No callbacks are bound here,
// because they belong to the single ads that the tests create.
struct AdmobFixture : ::testing::Test {
    std::vector<Connection> bound;  // the fixture's handlers, unbound with it
    TestEngine t;
    AdmobSdk& sdk = t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    std::vector<std::string> events;

    // Call this before stepping the frame that delivers an outcome, or the event is missed. The
    // connections go into the fixture's list, so the handlers stay bound after this method returns
    // and append to the shared events.
    void watch(AdmobAd& ad) {
        bound.push_back(ad.on_loaded.bind([this] { events.push_back("loaded"); }));
        bound.push_back(
            ad.on_failed_to_load.bind([this](const std::string& m) { events.push_back("failed:" + m); }));
        bound.push_back(ad.on_opening.bind([this] { events.push_back("opening"); }));
        bound.push_back(ad.on_closed.bind([this] { events.push_back("closed"); }));
        bound.push_back(ad.on_leaving_application.bind([this] { events.push_back("left"); }));
    }
};

TEST_F(AdmobFixture, StartCompletesOnTheDrainAfterTheTestSaysSo) {
    std::string status;
    sdk.initialize([&](const AdmobInitStatus& s) { status = s.text; });
    // Three idle frames show that start-up does not finish by itself in the default mode.
    t.step_frames(3);
    EXPECT_EQ(status, "");
    EXPECT_TRUE(sdk.complete_start("Ready"));
    EXPECT_FALSE(sdk.complete_start()) << "one start completes once";
    EXPECT_EQ(status, "") << "nothing runs before the next drain";
    t.step_frames(1);
    EXPECT_EQ(status, "Ready");
    EXPECT_TRUE(sdk.initialized());
}

TEST_F(AdmobFixture, InterstitialLoadsShowsAndClosesAndIsUsedUpByItsShow) {
    auto ad = sdk.create_interstitial("unit-i");
    watch(*ad);
    // Extras of the request are recorded under an "extra." prefix, so "npa" is looked up as
    // "extra.npa" at the end of this test.
    ad->load(AdmobRequest{{{"npa", "1"}}});
    EXPECT_FALSE(ad->is_loaded());
    ASSERT_TRUE(sdk.fill(*ad));
    EXPECT_FALSE(sdk.fill(*ad)) << "an outcome is decided once";
    t.step_frames(1);
    EXPECT_TRUE(ad->is_loaded());
    ad->show();
    // The show uses up the loaded ad immediately, before open is decided and before another frame
    // runs. Another show would need a new load.
    EXPECT_FALSE(ad->is_loaded());
    ASSERT_TRUE(sdk.open(*ad));
    t.step_frames(1);
    ASSERT_EQ(visible_overlays(t->services()).size(), 1u);
    EXPECT_EQ(visible_overlays(t->services())[0].format, "interstitial");
    ASSERT_TRUE(sdk.close(*ad));
    t.step_frames(1);
    EXPECT_TRUE(visible_overlays(t->services()).empty());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));

    auto loads = calls_named(sdk.calls(), "interstitial.load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].arg("unit_id"), "unit-i");
    EXPECT_EQ(loads[0].arg("extra.npa"), "1");
}

TEST_F(AdmobFixture, FailedLoadCarriesItsMessageAndShowsNothing) {
    auto ad = sdk.create_interstitial("unit-i");
    watch(*ad);
    // An empty request is enough to start a load, which has to be pending for the failure below to
    // be accepted.
    ad->load({});
    ASSERT_TRUE(sdk.fail(*ad, "No fill"));
    t.step_frames(1);
    ad->show();
    EXPECT_FALSE(sdk.open(*ad)) << "an ad that did not load cannot open";
    EXPECT_EQ(events, (std::vector<std::string>{"failed:No fill"}));
}

TEST_F(AdmobFixture, RewardedAdEarnsRewardThenCloses) {
    auto ad = sdk.create_rewarded_ad("unit-r");
    std::vector<std::string> got;
    // This local list hides the fixture's member of the same name on purpose. It is declared after
    // the ad and got, so it is destroyed first and the handlers are unbound while what they refer
    // to still exists. Keep that order when adding captured variables.
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    // The cast makes the amount print as a whole number, so 5 gems become "gems:5".
    bound.push_back(ad->on_user_earned_reward.bind([&](const AdmobReward& r) {
        got.push_back(r.type + ":" + std::to_string(static_cast<int>(r.amount)));
    }));
    bound.push_back(
        ad->on_failed_to_show.bind([&](const std::string& m) { got.push_back("failed_show:" + m); }));
    ad->show();  // not loaded yet
    t.step_frames(1);
    ASSERT_EQ(got.size(), 1u);
    // A search with rfind limited to position 0 is a prefix test: 0 means the text starts with
    // "failed_show:". The wording of the message itself is left open.
    EXPECT_EQ(got[0].rfind("failed_show:", 0), 0u);
    ad->load({});
    sdk.fill(*ad);
    t.step_frames(1);
    ad->show();
    sdk.open(*ad);
    t.step_frames(1);
    EXPECT_TRUE(sdk.reward(*ad, {"gems", 5}));
    sdk.close(*ad);
    t.step_frames(1);
    // No handler for closing is bound in this test, so the reward remains the last entry even
    // after the close is delivered.
    EXPECT_EQ(got.back(), "gems:5");
}

TEST_F(AdmobFixture, DestroyedAdReceivesNothingMore) {
    auto ad = sdk.create_interstitial("unit-i");
    watch(*ad);
    ad->load({});
    sdk.fill(*ad);
    // The fill is already decided but not yet delivered. Destroying the ad in this gap must cancel
    // the loaded callback and also leave the ad unloaded.
    ad->destroy();
    t.step_frames(2);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(calls_named(sdk.calls(), "interstitial.destroy").size(), 1u);
}

TEST_F(AdmobFixture, DroppedAdObjectIsForgottenWithoutACallback) {
    auto ad = sdk.create_interstitial("unit-i");
    bool called = false;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(ad->on_loaded.bind([&] { called = true; }));
    ad->load({});
    sdk.fill(*ad);
    // Here the test lets go of the ad without calling destroy, again with a fill pending. Delivery
    // must cope with an ad that is gone.
    ad.reset();
    t.step_frames(1);
    EXPECT_FALSE(called);
}

TEST_F(AdmobFixture, NewLoadSupersedesAnEarlierOutcome) {
    auto view = sdk.create_banner_view("unit-b", {320, 50}, AdmobAdPosition::kTop);
    watch(*view);
    view->load({});
    sdk.fail(*view);
    view->load({});  // before the failure arrives
    t.step_frames(1);
    EXPECT_TRUE(events.empty()) << "the outcome of a replaced load is dropped";
    // The second load is still undecided after the dropped failure, so it can be filled normally
    // and gives the one expected event.
    sdk.fill(*view);
    t.step_frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
}

TEST_F(AdmobFixture, BannerIsARectangleAtItsPositionWhileLoadedAndVisible) {
    auto view = sdk.create_banner_view("unit-b", {320, 50}, AdmobAdPosition::kBottom);
    view->load({});
    sdk.fill(*view);
    t.step_frames(1);
    auto rects = visible_banners(t->services(), 1280, 720);
    ASSERT_EQ(rects.size(), 1u);
    // The banner is centred across the screen and sits on its lower edge: x is (1280 - 320) / 2 =
    // 480 and y is 720 - 50 = 670.
    EXPECT_EQ(rects[0].x, (1280 - 320) / 2);
    EXPECT_EQ(rects[0].y, 720 - 50);
    EXPECT_EQ(rects[0].width, 320);
    view->hide();
    EXPECT_TRUE(visible_banners(t->services(), 1280, 720).empty());
    view->show();
    EXPECT_EQ(visible_banners(t->services(), 1280, 720).size(), 1u);
    view->destroy();
    EXPECT_TRUE(visible_banners(t->services(), 1280, 720).empty());

    auto created = calls_named(sdk.calls(), "banner.create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arg("position"), "bottom");
    EXPECT_EQ(created[0].arg("height"), "50");
}

TEST_F(AdmobFixture, NativeLoaderDeliversAnAdWithItsPartsAndRecordsRegisteredViews) {
    auto loader = sdk.create_native_ad_loader("unit-n");
    std::shared_ptr<AdmobNativeAd> got;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(
        loader->on_native_ad_loaded.bind([&](const std::shared_ptr<AdmobNativeAd>& ad) { got = ad; }));
    loader->load({});
    ASSERT_TRUE(sdk.fill(*loader));
    t.step_frames(1);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->headline_text().empty());
    EXPECT_FALSE(got->icon_image().empty());
    EXPECT_FALSE(got->adchoices_image().empty());
    auto& icon = t->create_object("icon");
    EXPECT_TRUE(got->register_icon_view(&icon));
    // Registering null is refused and leaves no entry, which is why the list below holds just the
    // icon.
    EXPECT_FALSE(got->register_headline_view(nullptr));
    ASSERT_EQ(got->registered_views().size(), 1u);
    EXPECT_EQ(got->registered_views()[0], (std::pair<std::string, std::string>{"icon", "icon"}));
    EXPECT_TRUE(calls_named(sdk.calls(), "native.load")[0].args.count("extra.npa") == 0);
}

// Realistic mode: outcomes from the seeded source, timed on the engine's real-time clock.
TEST(AdmobRealistic, LoadLandsAfterItsLoadSecondsAndShowRunsItsShowSeconds) {
    TestEngine t;
    // Fill chance 1.0 makes the load succeed, 0.5 is the load time and 2.0 the show time, both in
    // seconds, and 7 is the seed.
    SimOptions options{SimMode::kRealistic, NetworkSimulation{1.0, 0.5, 2.0}, 7};
    auto& sdk = t->services().set(std::make_unique<AdmobSdk>(t.engine(), options));
    auto ad = sdk.create_rewarded_ad("unit-r");
    // Negative means "not yet", so the wait conditions below can test for a time of at least 0.
    double loaded_at = -1.0;
    double closed_at = -1.0;
    int rewards = 0;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(ad->on_loaded.bind([&] { loaded_at = t->time().real_time(); }));
    bound.push_back(ad->on_user_earned_reward.bind([&](const AdmobReward&) { ++rewards; }));
    bound.push_back(ad->on_closed.bind([&] { closed_at = t->time().real_time(); }));
    ad->load({});
    ASSERT_TRUE(t.step_until([&] { return loaded_at >= 0; }, 5.0));
    EXPECT_GE(loaded_at, 0.5);
    // The callback can run only on a frame, so up to three frames of 1/60 second are allowed,
    // giving a range of 0.5 to 0.55.
    EXPECT_LE(loaded_at, 0.5 + 3.0 / 60.0);
    ad->show();
    t.step_seconds(1.0);
    auto overlays = visible_overlays(t->services());
    ASSERT_EQ(overlays.size(), 1u);
    // One second of the two-second show has been stepped, so about one second is left. The
    // tolerance absorbs frame rounding.
    EXPECT_NEAR(overlays[0].time_left, 1.0, 0.1);
    ASSERT_TRUE(t.step_until([&] { return closed_at >= 0; }, 5.0));
    EXPECT_EQ(rewards, 1);
    // The show starts as soon as the load is seen, so the distance between the two times is close
    // to the show time of 2.0.
    EXPECT_NEAR(closed_at - loaded_at, 2.0, 0.1);
}

TEST(AdmobRealistic, NoFillWhenTheFillChanceIsZero) {
    TestEngine t;
    auto& sdk = t->services().set(std::make_unique<AdmobSdk>(
        t.engine(), SimOptions{SimMode::kRealistic, NetworkSimulation{0.0, 0.1, 1.0}, 1}));
    // With a fill chance of 0.0 the load has to fail whatever the seed. The wait ends on a
    // non-empty text, so this also requires the failure to carry a message.
    auto ad = sdk.create_interstitial("unit-i");
    std::string failure;
    std::vector<Connection> bound;  // this test's handlers, unbound at its end
    bound.push_back(ad->on_failed_to_load.bind([&](const std::string& m) { failure = m; }));
    ad->load({});
    EXPECT_TRUE(t.step_until([&] { return !failure.empty(); }, 2.0));
}

}  // namespace
}  // namespace convoy
