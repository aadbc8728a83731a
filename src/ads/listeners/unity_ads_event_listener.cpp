/*
 * Receives Unity Ads' results and turns them into requests to the ad layer, log lines and the
 * reward event. The ad layer takes a receiver for start-up, load or show from here, and its
 * lambdas lead back to the matching handler. A successful start requests the first banner, video
 * and rewarded ad, and each completed show requests the next ad of its kind. The ad layer is
 * looked up anew in each handler, so its absence silences the log lines and stops the requests.
 */
#include "ads/listeners/unity_ads_event_listener.h"

#include "ads/mediation/ads_manager.h"
#include "platform/core/class_field_reset.h"
#include "platform/engine/engine.h"

namespace convoy {

Ref<UnityAdsEventListener> UnityAdsEventListener::instance;

namespace {
// Clears the static field for a new Engine, so that awake does not take a listener of the previous
// one for the first of this run.
const ClassFieldReset kReset{[](Engine*) { UnityAdsEventListener::instance = nullptr; }};

// Writes `line` when the ad layer's logging is on.
void trace(AdsManager* ads, const std::string& line) {
    if (ads != nullptr && ads->debugLogEnable) {
        // The log is reached through the ad layer's own engine, which lets this free function work
        // without a component.
        ads->engine().log().write(line);
    }
}
}  // namespace

const char* to_string(UnityAdsShowResult result) {
    switch (result) {
        case UnityAdsShowResult::Failed:
            return "Failed";
        case UnityAdsShowResult::Skipped:
            return "Skipped";
        case UnityAdsShowResult::Finished:
            return "Finished";
    }
    // Reached only with a value outside the three enumerators, such as one cast from an integer.
    // Leaving out a default case lets compilers warn when an enumerator is added without a text.
    return "Failed";
}

void UnityAdsEventListener::awake() {
    // Comparing with `this` lets a repeated awake of the same listener pass. A second listener
    // returns early, so it neither replaces the instance nor is marked to survive screen loads.
    if (instance.get() != nullptr && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
    // Results can arrive after the screen has changed; if the object went with its screen, the
    // receivers already handed out would have no listener to reach.
    engine().survive_loads(object());
}

UnityAdsInitializationReceiver UnityAdsEventListener::initialization_receiver() {
    // Each lambda copies this handle instead of capturing `this`, which would dangle if the
    // listener were destroyed before the SDK answered.
    Ref<UnityAdsEventListener> self(this);
    return {[self] {
                if (auto* l = self.get()) {
                    l->OnInitializationComplete();
                }
            },
            [self](UnityAdsInitializationError error, const std::string& message) {
                if (auto* l = self.get()) {
                    l->OnInitializationFailed(error, message);
                }
            }};
}

UnityAdsLoadReceiver UnityAdsEventListener::load_receiver() {
    Ref<UnityAdsEventListener> self(this);
    return {[self](const std::string& placement) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsAdLoaded(placement);
                }
            },
            [self](const std::string& placement, UnityAdsLoadError error, const std::string& message) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsFailedToLoad(placement, error, message);
                }
            }};
}

UnityAdsShowReceiver UnityAdsEventListener::show_receiver() {
    Ref<UnityAdsEventListener> self(this);
    // The four lambdas match the receiver's members by position: failure, start, click,
    // completion. Start and click take the same argument, so swapping those two would still
    // compile.
    return {[self](const std::string& placement, UnityAdsShowError error, const std::string& message) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsShowFailure(placement, error, message);
                }
            },
            [self](const std::string& placement) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsShowStart(placement);
                }
            },
            [self](const std::string& placement) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsShowClick(placement);
                }
            },
            [self](const std::string& placement, UnityAdsShowCompletionState state) {
                if (auto* l = self.get()) {
                    l->OnUnityAdsShowComplete(placement, state);
                }
            }};
}

void UnityAdsEventListener::OnInitializationComplete() {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "Unity Ads initialization complete.");
    // The test comes after the trace, which copes with a null ad layer itself. The banner request
    // checks its own switches, so none are looked at here.
    if (ads != nullptr) {
        ads->Request_UnityBannerAd();
        ads->Request_UnityAd();
        ads->Request_Unity_RewardAd();
    }
}

void UnityAdsEventListener::OnInitializationFailed(UnityAdsInitializationError error,
                                                   const std::string& message) {
    // A failed start is only logged: none of the first requests are made from here.
    trace(AdsManager::instance(),
          std::string("Unity Ads Initialization Failed: ") + to_string(error) + " - " + message);
}

void UnityAdsEventListener::OnUnityAdsAdLoaded(const std::string& placementId) {
    trace(AdsManager::instance(), "Unity Ad load successfully : " + placementId);
}

void UnityAdsEventListener::OnUnityAdsFailedToLoad(const std::string& placementId, UnityAdsLoadError error,
                                                   const std::string& message) {
    trace(AdsManager::instance(),
          "Error loading Ad Unit: " + placementId + " - " + to_string(error) + " - " + message);
}

void UnityAdsEventListener::OnUnityAdsShowFailure(const std::string& placementId, UnityAdsShowError error,
                                                  const std::string& message) {
    trace(AdsManager::instance(),
          "Error showing Ad Unit " + placementId + ": " + to_string(error) + " - " + message);
}

void UnityAdsEventListener::OnUnityAdsShowStart(const std::string& placementId) {
    trace(AdsManager::instance(), "Unity Ads shows right now with id : " + placementId);
}

void UnityAdsEventListener::OnUnityAdsShowClick(const std::string& placementId) {
    trace(AdsManager::instance(), "Unity Ads shows click right now with id : " + placementId);
}

void UnityAdsEventListener::OnUnityAdsShowComplete(const std::string& placementId,
                                                   UnityAdsShowCompletionState showCompletionState) {
    AdsManager* ads = AdsManager::instance();
    // Without an ad layer the whole completion is dropped, the reward event included.
    if (ads == nullptr) {
        return;
    }
    trace(ads, std::string("Unity Ads shows complete state : ") + to_string(showCompletionState));
    // Every placement other than the rewarded one is treated as the video, so its completion asks
    // for the next video and never reaches the reward.
    if (placementId != ads->Unity_RewardVideo_PlacementId) {
        ads->Request_UnityAd();
        return;
    }
    // Only a completed view raises the event; any other state goes straight to the next request.
    if (showCompletionState == UnityAdsShowCompletionState::kCompleted) {
        // Written directly rather than through trace, so it appears even while the ad layer's
        // logging is off.
        engine().log().write("Unity Ads Rewarded Ad Completed");
        if (AdsManager::RewardedVideoComplete.has_subscribers()) {
            trace(ads, "Unity Rewarded Video Ad complete event called");
            AdsManager::RewardedVideoComplete.invoke();
        }
    }
    // Reached for every completion state of the rewarded placement, and after the event, so
    // subscribers have run before the next request is made.
    ads->Request_Unity_RewardAd();
}

void UnityAdsEventListener::OnUnityAdsReady(const std::string& placementId) {
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    // Three separate tests rather than an else chain: should two placement ids be equal, both
    // matching blocks run. Only the banner's block changes state, the other two just log.
    if (placementId == ads->Unity_RewardVideo_PlacementId) {
        trace(ads, "Unity rewarded video is ready");
    }
    if (placementId == ads->Unity_Banner_PlacementId) {
        trace(ads, "Unity Banner Ad is ready");
        ads->UnityBannerLoaded = true;
    }
    if (placementId == ads->Unity_Video_PlacementId) {
        trace(ads, "Unity video Ad is ready");
    }
}

void UnityAdsEventListener::OnUnityAdsDidFinish(const std::string& placementId,
                                                UnityAdsShowResult showResult) {
    // May be null here, as trace is the only user and checks for it.
    AdsManager* ads = AdsManager::instance();
    switch (showResult) {
        case UnityAdsShowResult::Failed:
            trace(ads, "The ad did not finish due to an error.");
            break;
        case UnityAdsShowResult::Skipped:
            trace(ads, "Skipped unity ad : " + placementId + " with result : " + to_string(showResult));
            break;
        case UnityAdsShowResult::Finished:
            trace(ads, "Finished unity ad : " + placementId + " with result : " + to_string(showResult));
            break;
    }
}

void UnityAdsEventListener::OnUnityAdsDidError(const std::string& message) {
    trace(AdsManager::instance(), "OnUnityAdsDidError : " + message);
}

void UnityAdsEventListener::OnUnityAdsDidStart(const std::string& placementId) {
    trace(AdsManager::instance(), "OnUnityAdsDidStart : " + placementId);
}

}  // namespace convoy
