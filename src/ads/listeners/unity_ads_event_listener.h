#pragma once

#include <string>

#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

// Show results of the network's older, general listener role.
enum class UnityAdsShowResult { Failed, Skipped, Finished };
// The result's name as the network gives it ("Failed", "Skipped", "Finished").
[[nodiscard]] const char* to_string(UnityAdsShowResult result);

// The receiver of Unity Ads' start-up, load and show results, handed to the network by the
// ad layer. Lives on the object named "UnityAdsEventListener"; the first one of a run
// becomes `instance` and survives screen loads, a later one removes its own object. Every
// callback runs on the main thread (the SDK posts them through the main-thread queue).
class UnityAdsEventListener final : public Component {
public:
    // The one live listener (reset by every new Engine).
    static Ref<UnityAdsEventListener> instance;

    void awake() override;

    // Receivers for the SDK. They hold a handle to this listener and do nothing once it is
    // gone.
    [[nodiscard]] UnityAdsInitializationReceiver initialization_receiver();
    [[nodiscard]] UnityAdsLoadReceiver load_receiver();
    [[nodiscard]] UnityAdsShowReceiver show_receiver();

    // Initialisation role.
    void OnInitializationComplete();
    void OnInitializationFailed(UnityAdsInitializationError error, const std::string& message);
    // Load role.
    void OnUnityAdsAdLoaded(const std::string& placementId);
    void OnUnityAdsFailedToLoad(const std::string& placementId, UnityAdsLoadError error,
                                const std::string& message);
    // Show role.
    void OnUnityAdsShowFailure(const std::string& placementId, UnityAdsShowError error,
                               const std::string& message);
    void OnUnityAdsShowStart(const std::string& placementId);
    void OnUnityAdsShowClick(const std::string& placementId);
    void OnUnityAdsShowComplete(const std::string& placementId,
                                UnityAdsShowCompletionState showCompletionState);
    // Older general role (the ad layer never subscribes the listener to it).
    void OnUnityAdsReady(const std::string& placementId);
    void OnUnityAdsDidFinish(const std::string& placementId, UnityAdsShowResult showResult);
    void OnUnityAdsDidError(const std::string& message);
    void OnUnityAdsDidStart(const std::string& placementId);
};

}  // namespace convoy
