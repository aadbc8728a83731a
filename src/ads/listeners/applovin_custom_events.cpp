#include "ads/listeners/applovin_custom_events.h"

#include <utility>

#include "ads/mediation/ads_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

using listener_detail::guarded;
using listener_detail::trace;

namespace {
// Prefix of the guard's failure lines, as in "ApplovinCustomEvents::On_Banner_AdLoadedEvent
// failed: " followed by the exception's text.
constexpr const char* kListener = "ApplovinCustomEvents";
}  // namespace

void ApplovinCustomEvents::on_enable() {
    engine().log().write("applovin custom event registered in onenable");
    auto* sdk = engine().services().find<AppLovinSdk>();
    if (sdk == nullptr || bindings_.bound()) {
        return;
    }
    MaxCallbacks& cb = sdk->callbacks();
    DebugLog& log = engine().log();
    // One handler per callback, in the network's order. Each forwards to the member of the
    // same name behind a guard, so that nothing a handler throws reaches the SDK.
    auto forward = [this, &log](const char* name, auto member) {
        return [this, &log, name, member](const auto&... args) {
            guarded(log, kListener, name, [&] { (this->*member)(args...); });
        };
    };
    bindings_.bind(cb.on_sdk_initialized,
                   forward("OnSdkInitializedEvent", &ApplovinCustomEvents::OnSdkInitializedEvent));
    bindings_.bind(cb.on_banner_loaded,
                   forward("On_Banner_AdLoadedEvent", &ApplovinCustomEvents::On_Banner_AdLoadedEvent));
    bindings_.bind(cb.on_banner_load_failed, forward("On_Banner_AdLoadedFailedEvent",
                                                     &ApplovinCustomEvents::On_Banner_AdLoadedFailedEvent));
    bindings_.bind(cb.on_mrec_loaded, forward("On_mRecBanner_AdLoadedEvent",
                                              &ApplovinCustomEvents::On_mRecBanner_AdLoadedEvent));
    bindings_.bind(cb.on_mrec_load_failed, forward("On_mRecBanner_AdLoadedFailedEvent",
                                                   &ApplovinCustomEvents::On_mRecBanner_AdLoadedFailedEvent));
    bindings_.bind(cb.on_interstitial_loaded,
                   forward("OnInterstitialLoadedEvent", &ApplovinCustomEvents::OnInterstitialLoadedEvent));
    bindings_.bind(
        cb.on_interstitial_load_failed,
        forward("OnInterstitialLoadFailedEvent", &ApplovinCustomEvents::OnInterstitialLoadFailedEvent));
    bindings_.bind(
        cb.on_interstitial_displayed,
        forward("OnInterstitialDisplayedEvent", &ApplovinCustomEvents::OnInterstitialDisplayedEvent));
    bindings_.bind(cb.on_interstitial_clicked,
                   forward("OnInterstitialClickedEvent", &ApplovinCustomEvents::OnInterstitialClickedEvent));
    bindings_.bind(cb.on_interstitial_hidden,
                   forward("OnInterstitialHiddenEvent", &ApplovinCustomEvents::OnInterstitialHiddenEvent));
    bindings_.bind(cb.on_interstitial_display_failed,
                   forward("OnInterstitialAdFailedToDisplayEvent",
                           &ApplovinCustomEvents::OnInterstitialAdFailedToDisplayEvent));
    bindings_.bind(cb.on_rewarded_loaded,
                   forward("OnRewardedAdLoadedEvent", &ApplovinCustomEvents::OnRewardedAdLoadedEvent));
    bindings_.bind(cb.on_rewarded_load_failed, forward("OnRewardedAdLoadFailedEvent",
                                                       &ApplovinCustomEvents::OnRewardedAdLoadFailedEvent));
    bindings_.bind(cb.on_rewarded_displayed,
                   forward("OnRewardedAdDisplayedEvent", &ApplovinCustomEvents::OnRewardedAdDisplayedEvent));
    bindings_.bind(cb.on_rewarded_clicked,
                   forward("OnRewardedAdClickedEvent", &ApplovinCustomEvents::OnRewardedAdClickedEvent));
    bindings_.bind(cb.on_rewarded_revenue_paid, forward("OnRewardedAdRevenuePaidEvent",
                                                        &ApplovinCustomEvents::OnRewardedAdRevenuePaidEvent));
    bindings_.bind(cb.on_rewarded_hidden,
                   forward("OnRewardedAdHiddenEvent", &ApplovinCustomEvents::OnRewardedAdHiddenEvent));
    bindings_.bind(
        cb.on_rewarded_display_failed,
        forward("OnRewardedAdFailedToDisplayEvent", &ApplovinCustomEvents::OnRewardedAdFailedToDisplayEvent));
    bindings_.bind(
        cb.on_rewarded_received_reward,
        forward("OnRewardedAdReceivedRewardEvent", &ApplovinCustomEvents::OnRewardedAdReceivedRewardEvent));
}

void ApplovinCustomEvents::on_disable() {
    bindings_.unbind_all();
}

// Returns before any request when there is no ad layer, since the requests are methods of
// AdsManager. The reported configuration is ignored.
void ApplovinCustomEvents::OnSdkInitializedEvent(const MaxSdkConfiguration& /*configuration*/) {
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    trace(ads, engine().log(), "Applovin Sdk Initialized ");
    // Banner and medium rectangle report back through their loaded flags, while interstitial and
    // rewarded ads are requested again by their own hidden and display-failure handlers.
    ads->Initialize_Banner_Applovin();
    ads->InitializeMRecAds_Applovin();
    ads->Request_AppLovin_Interstitial();
    ads->Request_Applovin_RewardedVideo();
}

// The flag is set whether or not logging is on, because trace checks debugLogEnable only for its
// own line.
void ApplovinCustomEvents::On_Banner_AdLoadedEvent(const std::string& adUnitId, const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Banner Loaded : " + adUnitId);
        ads->ApplovinBannerLoaded = true;
    }
}

// Clears the flag even after an earlier success: a load followed by a failed one leaves it true,
// then false. The error's message is logged, not the ad unit.
void ApplovinCustomEvents::On_Banner_AdLoadedFailedEvent(const std::string& /*adUnitId*/,
                                                         const MaxErrorInfo& errorInfo) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Banner Loaded Failed : " + errorInfo.message);
        ads->ApplovinBannerLoaded = false;
    }
}

// Works like the banner handler but on a separate flag, so one format's result does not disturb
// the other: banner loaded and rectangle failed leaves ApplovinBannerLoaded true and
// Applovin_mRecBannerLoaded false.
void ApplovinCustomEvents::On_mRecBanner_AdLoadedEvent(const std::string& adUnitId,
                                                       const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Banner Loaded : " + adUnitId);
        ads->Applovin_mRecBannerLoaded = true;
    }
}

void ApplovinCustomEvents::On_mRecBanner_AdLoadedFailedEvent(const std::string& /*adUnitId*/,
                                                             const MaxErrorInfo& errorInfo) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Banner Loaded Failed : " + errorInfo.message);
        ads->Applovin_mRecBannerLoaded = false;
    }
}

// retryAttempt is shared with the rewarded handlers, so a successful load of either format sets it
// to zero.
void ApplovinCustomEvents::OnInterstitialLoadedEvent(const std::string& /*adUnitId*/,
                                                     const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Interstitial Loaded ");
    retryAttempt = 0;
}

void ApplovinCustomEvents::OnInterstitialLoadFailedEvent(const std::string& /*adUnitId*/,
                                                         const MaxErrorInfo& /*errorInfo*/) {
    // The text is put together before trace looks at debugLogEnable, so it is built even when
    // nothing is written. A null AdsManager is accepted and means no line.
    trace(AdsManager::instance(), engine().log(),
          "Applovin Interstitial Loaded failed : " + std::to_string(retryAttempt));
}

void ApplovinCustomEvents::OnInterstitialDisplayedEvent(const std::string& /*adUnitId*/,
                                                        const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Interstitial Display ");
}

void ApplovinCustomEvents::OnInterstitialClickedEvent(const std::string& /*adUnitId*/,
                                                      const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Interstitial clicked ");
}

// Continues the chain that OnSdkInitializedEvent began: once the shown ad is gone, the next one is
// requested.
void ApplovinCustomEvents::OnInterstitialHiddenEvent(const std::string& /*adUnitId*/,
                                                     const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Interstitial hidden ");
        ads->Request_AppLovin_Interstitial();
    }
}

// Requests a successor just as the hidden handler does, so the chain of requests does not depend
// on the ad having reached the screen.
void ApplovinCustomEvents::OnInterstitialAdFailedToDisplayEvent(const std::string& /*adUnitId*/,
                                                                const MaxErrorInfo& /*errorInfo*/,
                                                                const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Interstitial failed to Display ");
        ads->Request_AppLovin_Interstitial();
    }
}

void ApplovinCustomEvents::OnRewardedAdLoadedEvent(const std::string& adUnitId, const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Rewarded Ad loaded succesfully : " + adUnitId);
    retryAttempt = 0;
}

void ApplovinCustomEvents::OnRewardedAdLoadFailedEvent(const std::string& adUnitId,
                                                       const MaxErrorInfo& /*errorInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Rewarded Ad loade failed : " + adUnitId);
}

void ApplovinCustomEvents::OnRewardedAdDisplayedEvent(const std::string& adUnitId,
                                                      const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Rewarded Ad is displayed : " + adUnitId);
}

void ApplovinCustomEvents::OnRewardedAdClickedEvent(const std::string& adUnitId,
                                                    const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Rewarded Ad clicked : " + adUnitId);
}

// Concerns the revenue the network reports for the ad, not the player's reward, which is paid in
// OnRewardedAdReceivedRewardEvent.
void ApplovinCustomEvents::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId,
                                                        const MaxAdInfo& /*adInfo*/) {
    trace(AdsManager::instance(), engine().log(), "Applovin Rewarded Ad paid : " + adUnitId);
}

// Requests the next video whether or not a reward was earned. Paying is left to the
// received-reward handler, so the two callbacks may arrive in either order.
void ApplovinCustomEvents::OnRewardedAdHiddenEvent(const std::string& adUnitId, const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Rewarded Ad hidden : " + adUnitId);
        ads->Request_Applovin_RewardedVideo();
    }
}

// Pays nothing and only replaces the video that could not be shown.
void ApplovinCustomEvents::OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId,
                                                            const MaxErrorInfo& /*errorInfo*/,
                                                            const MaxAdInfo& /*adInfo*/) {
    if (AdsManager* ads = AdsManager::instance()) {
        trace(ads, engine().log(), "Applovin Rewarded Ad failed to display : " + adUnitId);
        ads->Request_Applovin_RewardedVideo();
    }
}

// Raises the event even when AdsManager is null: trace accepts a null pointer, and
// RewardedVideoComplete is a static member that needs no object. A missing ad layer therefore
// silences the log lines but does not cost the player the reward.
void ApplovinCustomEvents::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                                           const MaxReward& /*reward*/,
                                                           const MaxAdInfo& /*adInfo*/) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, engine().log(), "Applovin Rewarded Ad reward recieved : " + adUnitId);
    // Neither the reward's label nor its amount matters: every received reward pays once.
    if (AdsManager::RewardedVideoComplete.has_subscribers()) {
        // Logged before the call, so this line precedes whatever the subscribers write.
        trace(ads, engine().log(), "Applovin Rewarded Video Ad complete event called");
        AdsManager::RewardedVideoComplete.invoke();
    }
}

}  // namespace convoy
