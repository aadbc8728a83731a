/*
 * Checks how the Unity Ads listener keeps a single instance, requests ads, pays for rewarded
 * videos and writes its log lines. The fixture builds the ad layer, steps one frame and takes the
 * listener from its static instance. Some tests call the listener's callbacks directly, while
 * others drive the simulated SDK and step a frame so that its callbacks arrive. Results are read
 * from the SDK's recorded calls, the ad layer's flags, the RewardedVideoComplete event and the
 * log.
 */
#include "ads/listeners/unity_ads_event_listener.h"

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"
#include "support/case_name.h"

namespace convoy {
namespace {

using testing::count;

class UnityListenerTest : public testing::AdsFixture {
protected:
    void SetUp() override {
        build();
        // The instance is read only after this frame. The two ASSERTs that follow stop a test
        // before it uses a null listener or one the ad layer does not hold.
        t.step_frames(1);
        listener = UnityAdsEventListener::instance.get();
        ASSERT_NE(listener, nullptr);
        ASSERT_EQ(ads->unityAdEventListener.get(), listener) << "found by name at creation";
    }
    // Counts the recorded "load" calls for one placement. Banner loads are recorded as
    // "banner.load" and so are not counted here.
    std::size_t loads(const std::string& placement) {
        std::size_t n = 0;
        for (const auto& c : calls_named(unity.calls(), "load")) {
            n += c.arg("placement") == placement ? 1 : 0;
        }
        return n;
    }
    // Not owned; the component belongs to its scene object.
    UnityAdsEventListener* listener = nullptr;
};

TEST_F(UnityListenerTest, ASecondListenerRemovesItselfAndLeavesInstance) {
    SceneObject& extra = t->create_object("UnityAdsEventListener");
    extra.add_component<UnityAdsEventListener>();
    // The duplicate has this frame in which to go; the component count is taken after it.
    t.step_frames(1);
    EXPECT_EQ(UnityAdsEventListener::instance.get(), listener);
    EXPECT_EQ(t->find_components<UnityAdsEventListener>().size(), 1U);
    EXPECT_TRUE(t->survives_loads(listener->object()));
}

TEST_F(UnityListenerTest, InitialisationCompleteLoadsBannerVideoAndRewarded) {
    ads->SetGDPRActivation(true);  // starts Unity Ads with the listener
    // The SDK must have been started by the consent call, and its completion reaches the listener
    // in the next frame.
    ASSERT_TRUE(unity.complete_start());
    t.step_frames(1);
    EXPECT_EQ(calls_named(unity.calls(), "banner.load").size(), 1U);
    EXPECT_EQ(loads("video"), 1U);
    EXPECT_EQ(loads("rewardedVideo"), 1U);
}

// Show completion by placement and state: what is requested next and whether it pays.
struct CompleteCase {
    const char* placement;
    UnityAdsShowCompletionState state;
    // Whether RewardedVideoComplete is raised, once, and the reward line is logged.
    bool pays;
    // The placement expected in the one load that follows.
    const char* reloads;
};
class UnityShowComplete : public UnityListenerTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(UnityShowComplete, RequestsTheNextOfItsKindAndPaysOnlyACompletedRewardedVideo) {
    const CompleteCase c = GetParam();
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    // Dropping the build's lines leaves only what the callback itself writes for the check below.
    t.log().clear();
    listener->OnUnityAdsShowComplete(c.placement, c.state);
    EXPECT_EQ(paid, c.pays ? 1 : 0);
    EXPECT_EQ(t.log().contains("Unity Ads Rewarded Ad Completed"), c.pays) << "written with logging off";
    EXPECT_EQ(loads(c.reloads), 1U);
    // Together with the line above this rules out a load of the other kind. For "Banner",
    // loads("video") is 1 and loads("rewardedVideo") must be 0, or the sum would be 2.
    EXPECT_EQ(loads("video") + loads("rewardedVideo"), 1U);
}

// Placement names match by exact case: the last entry, "RewardedVideo" with a capital R, counts as
// an ordinary video, so it pays nothing and reloads "video" although it completed.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnityShowComplete,
    ::testing::Values(
        CompleteCase{"video", UnityAdsShowCompletionState::kCompleted, false, "video"},
        CompleteCase{"Banner", UnityAdsShowCompletionState::kSkipped, false, "video"},
        CompleteCase{"rewardedVideo", UnityAdsShowCompletionState::kCompleted, true, "rewardedVideo"},
        CompleteCase{"rewardedVideo", UnityAdsShowCompletionState::kSkipped, false, "rewardedVideo"},
        CompleteCase{"rewardedVideo", UnityAdsShowCompletionState::kUnknown, false, "rewardedVideo"},
        CompleteCase{"RewardedVideo", UnityAdsShowCompletionState::kCompleted, false, "video"}),
    [](const auto& info) {
        // The index keeps the names unique, as gtest requires: "rewardedVideo" occurs three times
        // and would otherwise give the same name each time.
        return convoy::testing::case_name(info.param.placement) + "_" + std::to_string(info.index);
    });

TEST_F(UnityListenerTest, CompletedRewardedVideoWithoutSubscriberRaisesNothing) {
    ads->debugLogEnable = true;
    // Nothing is bound to RewardedVideoComplete here, so the completion is logged but the line
    // about raising the event must be missing.
    listener->OnUnityAdsShowComplete("rewardedVideo", UnityAdsShowCompletionState::kCompleted);
    EXPECT_TRUE(t.log().contains("Unity Ads shows complete state : COMPLETED"));
    EXPECT_FALSE(t.log().contains("Unity Rewarded Video Ad complete event called"));
}

// Takes the whole path from the ad layer's show to the SDK's completion, with a frame after each
// SDK step, to prove that one show raises the event exactly once.
TEST_F(UnityListenerTest, RewardedShowThroughTheSdkPaysOnce) {
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    unity_ready("rewardedVideo");
    ads->ShowRewardedVideo_ForTesting(Ads_Network::Unity);
    ASSERT_TRUE(unity.start_show("rewardedVideo"));
    t.step_frames(1);
    ASSERT_TRUE(unity.complete_show("rewardedVideo", UnityAdsShowCompletionState::kCompleted));
    t.step_frames(1);
    EXPECT_EQ(paid, 1);
}

TEST_F(UnityListenerTest, ReadyMarksOnlyTheBannerPlacementAndIgnoresOthers) {
    ads->debugLogEnable = true;
    t.log().clear();
    listener->OnUnityAdsReady("unknown");
    // The size is tested first, so lines()[0] is not read from an empty log. The count of one
    // relies on the clear above.
    EXPECT_TRUE(t.log().lines().size() == 1U && t.log().lines()[0] == "instance already exist********");
    EXPECT_FALSE(ads->UnityBannerLoaded);
    listener->OnUnityAdsReady("Banner");
    EXPECT_TRUE(ads->UnityBannerLoaded);
    EXPECT_TRUE(t.log().contains("Unity Banner Ad is ready"));
}

// The error enums are written as upper-case names, kNoFill as NO_FILL and kNotReady as NOT_READY,
// and a skipped finish reads differently from a failed one.
TEST_F(UnityListenerTest, LogLinesCarryTheNetworksNames) {
    ads->debugLogEnable = true;
    listener->OnUnityAdsFailedToLoad("video", UnityAdsLoadError::kNoFill, "none");
    listener->OnUnityAdsShowFailure("video", UnityAdsShowError::kNotReady, "later");
    listener->OnUnityAdsDidFinish("video", UnityAdsShowResult::Skipped);
    listener->OnUnityAdsDidFinish("video", UnityAdsShowResult::Failed);
    EXPECT_TRUE(t.log().contains("Error loading Ad Unit: video - NO_FILL - none"));
    EXPECT_TRUE(t.log().contains("Error showing Ad Unit video: NOT_READY - later"));
    EXPECT_TRUE(t.log().contains("Skipped unity ad : video with result : Skipped"));
    EXPECT_TRUE(t.log().contains("The ad did not finish due to an error."));
}

}  // namespace
}  // namespace convoy
