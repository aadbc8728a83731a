#pragma once

#include <string>

#include "ads/listeners/sdk_bindings.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/engine/component.h"

namespace convoy {

// Receives AppLovin MAX's network-wide callbacks. Once the SDK reports that it has started,
// it makes the first loads of the four AppLovin formats through the ad layer; after that it
// keeps the ad layer's AppLovin banner and medium-rectangle loaded flags current, requests
// the next interstitial or rewarded ad when one was hidden or failed to display, and raises
// AdsManager::RewardedVideoComplete (only when it has a subscriber) when a reward is
// received.
//
// Its nineteen handlers are bound to the AppLovinSdk service while the component is enabled
// and unbound when it is disabled, so each callback reaches an enabled listener once. The
// SDK delivers every callback through the main-thread queue, so handlers run on the main
// thread. It must be enabled before the SDK finishes starting, or the first loads are not
// made. The ad layer is reached through AdsManager::instance() only.
class ApplovinCustomEvents final : public Component {
public:
    void on_enable() override;
    void on_disable() override;

private:
    void OnSdkInitializedEvent(const MaxSdkConfiguration& configuration);
    void On_Banner_AdLoadedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void On_Banner_AdLoadedFailedEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo);
    void On_mRecBanner_AdLoadedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void On_mRecBanner_AdLoadedFailedEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo,
                                              const MaxAdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const MaxAdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const MaxErrorInfo& errorInfo,
                                          const MaxAdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const MaxReward& reward,
                                         const MaxAdInfo& adInfo);

    // Reset by every successful interstitial or rewarded load and shown by the interstitial
    // load-failure line; nothing advances it and no failed load is retried from it.
    int retryAttempt = 0;
    listener_detail::SdkBindings bindings_;
};

}  // namespace convoy
