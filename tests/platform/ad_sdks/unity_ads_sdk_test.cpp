/*
 * Drives a simulated Unity Ads SDK through start, load, show, metadata and banners, and checks
 * what its receivers are told. With default options the test acts as the network, using calls such
 * as complete_start, fill and start_show, and steps a frame before it reads the shared event list.
 * Loads and shows take their own receiver with each call, so a placement's callbacks go to whoever
 * asked. The last test uses realistic mode instead, where the SDK moves on by itself while frames
 * are stepped.
 */
#include "platform/ad_sdks/unity_ads_sdk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

struct UnityFixture : ::testing::Test {
    TestEngine t;
    UnityAdsSdk& sdk = t->services().set(std::make_unique<UnityAdsSdk>(t.engine(), SimOptions{}));
    std::vector<std::string> events;

    // The receiver's callbacks are given by position, loaded first and failed second; swapping
    // them would not fit, as their parameters differ.
    UnityAdsLoadReceiver load_receiver() {
        return {[this](const std::string& p) { events.push_back("loaded:" + p); },
                [this](const std::string& p, UnityAdsLoadError e, const std::string&) {
                    events.push_back("load_failed:" + p + ":" + to_string(e));
                }};
    }
    // The order is failure, start, click, completion. Start and click take the same parameters, so
    // swapping those two would compile and only mislabel the events.
    UnityAdsShowReceiver show_receiver() {
        return {[this](const std::string& p, UnityAdsShowError e, const std::string&) {
                    events.push_back("show_failed:" + p + ":" + to_string(e));
                },
                [this](const std::string& p) { events.push_back("start:" + p); },
                [this](const std::string& p) { events.push_back("click:" + p); },
                [this](const std::string& p, UnityAdsShowCompletionState s) {
                    events.push_back("complete:" + p + ":" + to_string(s));
                }};
    }
    // Brings the SDK to its started state for tests that are not about starting. The step must
    // come before the clear: it delivers "init", which would otherwise turn up in the test's own
    // events.
    void start() {
        sdk.initialize("game-1", true, true, {[this] { events.push_back("init"); }, {}});
        sdk.complete_start();
        t.step_frames(1);
        events.clear();
    }
};

TEST_F(UnityFixture, InitializeRecordsItsArgumentsAndFailureReachesTheReceiver) {
    std::string failure;
    // The success slot is left empty, so only a failure can fill in the text, here
    // "INVALID_ARGUMENT" and "bad id" joined by a space.
    sdk.initialize("game-1", true, true, {{}, [&](UnityAdsInitializationError e, const std::string& m) {
                                              failure = std::string(to_string(e)) + " " + m;
                                          }});
    auto init = calls_named(sdk.calls(), "initialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].arg("game_id"), "game-1");
    EXPECT_EQ(init[0].arg("test_mode"), "true");
    EXPECT_EQ(init[0].arg("per_placement_load"), "true");
    ASSERT_TRUE(sdk.fail_start(UnityAdsInitializationError::kInvalidArgument, "bad id"));
    t.step_frames(1);
    EXPECT_EQ(failure, "INVALID_ARGUMENT bad id");
    EXPECT_FALSE(sdk.is_initialized());
}

TEST_F(UnityFixture, LoadBeforeStartFailsWithInitializeFailed) {
    sdk.load("video", load_receiver());
    // The load was refused instead of being kept until the SDK starts, so there is no request left
    // to fill.
    EXPECT_FALSE(sdk.fill("video"));
    t.step_frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"load_failed:video:INITIALIZE_FAILED"}));
}

TEST_F(UnityFixture, PlacementLoadsShowsAndCompletesWithTheStateTheTestGives) {
    start();
    sdk.load("rewardedVideo", load_receiver());
    EXPECT_FALSE(sdk.is_ready("rewardedVideo"));
    ASSERT_TRUE(sdk.fill("rewardedVideo"));
    t.step_frames(1);
    EXPECT_TRUE(sdk.is_ready("rewardedVideo"));
    sdk.show("rewardedVideo", show_receiver());
    EXPECT_FALSE(sdk.is_ready("rewardedVideo")) << "a show uses the ad up";
    // Asking for a show and the ad appearing are separate steps: show has already used the ad up,
    // and the overlay is checked after this call and a frame.
    sdk.start_show("rewardedVideo");
    t.step_frames(1);
    EXPECT_EQ(visible_overlays(t->services()).size(), 1u);
    sdk.click("rewardedVideo");
    // Click and completion are both given before the next frame, and the list below shows that
    // they arrive in the order in which they were made.
    sdk.complete_show("rewardedVideo", UnityAdsShowCompletionState::kSkipped);
    t.step_frames(1);
    EXPECT_TRUE(visible_overlays(t->services()).empty());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded:rewardedVideo", "start:rewardedVideo",
                                                "click:rewardedVideo", "complete:rewardedVideo:SKIPPED"}));
}

TEST_F(UnityFixture, ShowOfAPlacementThatIsNotReadyFails) {
    start();
    // The SDK has started but this placement was never loaded, so the error is NOT_READY and not
    // the one for a missing start.
    sdk.show("video", show_receiver());
    t.step_frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"show_failed:video:NOT_READY"}));
}

TEST_F(UnityFixture, MetadataRecordsReachTheNetworkAsSent) {
    UnityMetaData gdpr{"gdpr", {}};
    gdpr.set("consent", "false");
    sdk.set_metadata(gdpr);
    ASSERT_EQ(sdk.metadata().size(), 1u);
    EXPECT_EQ(sdk.metadata()[0].category, "gdpr");
    EXPECT_EQ(sdk.metadata()[0].entries.at("consent"), "false");
    // The call log puts "entry." in front of each metadata key, which keeps the sender's keys
    // apart from the log's own arguments.
    EXPECT_EQ(calls_named(sdk.calls(), "metadata")[0].arg("entry.consent"), "false");
}

TEST_F(UnityFixture, BannerLoadsAtItsPositionShowsAndHidesWithoutBeingDestroyed) {
    start();
    sdk.banner_set_position(UnityBannerPosition::kTopCenter);
    sdk.banner_load("banner");
    EXPECT_FALSE(sdk.banner_is_loaded());
    ASSERT_TRUE(sdk.fill_banner());
    t.step_frames(1);
    EXPECT_TRUE(sdk.banner_is_loaded());
    EXPECT_TRUE(visible_banners(t->services(), 800, 600).empty()) << "loaded but not shown";
    // No frame is stepped between this call and the check, so showing a loaded banner takes effect
    // at once; the same goes for hiding it below.
    sdk.banner_show("banner");
    auto rects = visible_banners(t->services(), 800, 600);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].y, 0);
    // A banner 320 wide centred on a surface 800 wide starts at (800 - 320) / 2 = 240, and top
    // placement puts y at 0.
    EXPECT_EQ(rects[0].x, (800 - 320) / 2);
    sdk.banner_hide();
    EXPECT_TRUE(visible_banners(t->services(), 800, 600).empty());
    EXPECT_TRUE(sdk.banner_is_loaded());
    EXPECT_EQ(calls_named(sdk.calls(), "banner.position")[0].arg("position"), "top_center");
}

TEST(UnityRealistic, StartsLoadsAndCompletesOnTheRealTimeClock) {
    TestEngine t;
    auto& sdk = t->services().set(std::make_unique<UnityAdsSdk>(
        t.engine(), SimOptions{SimMode::kRealistic, NetworkSimulation{1.0, 0.25, 1.0}, 3}));
    std::vector<std::string> events;
    sdk.initialize("g", false, true, {[&] { events.push_back("init"); }, {}});
    // Nobody calls complete_start here; frames are stepped until the simulated network has
    // answered, and the assertion fails if that takes longer than the limit.
    ASSERT_TRUE(t.step_until([&] { return sdk.is_initialized(); }, 2.0));
    sdk.load("video", {[&](const std::string&) { events.push_back("loaded"); }, {}});
    ASSERT_TRUE(t.step_until([&] { return sdk.is_ready("video"); }, 2.0));
    sdk.show("video", {{},
                       [&](const std::string&) { events.push_back("start"); },
                       {},
                       [&](const std::string&, UnityAdsShowCompletionState s) {
                           events.push_back(std::string("complete:") + to_string(s));
                       }});
    // Four events are expected, one each for init, load, start and completion, so the wait ends
    // with the last of them.
    ASSERT_TRUE(t.step_until([&] { return events.size() == 4; }, 3.0));
    EXPECT_EQ(events, (std::vector<std::string>{"init", "loaded", "start", "complete:COMPLETED"}));
}

}  // namespace
}  // namespace convoy
