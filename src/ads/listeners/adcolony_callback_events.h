#pragma once

#include <string>
#include <vector>

#include "ads/listeners/sdk_bindings.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/engine/component.h"

namespace convoy {

// Receives AdColony's network-wide callbacks and carries the AdColony side of the ad layer:
// the zone configuration leads to the first banner, interstitial and rewarded requests; a
// filled full-screen ad is stored in the ad layer as its interstitial or rewarded ad by zone
// id; a closed or expiring one leads to the next request of its zone; a loaded banner view
// is stored, marked loaded and hidden (a delayed call of 0 s of scaled time) until the ad
// layer shows it; a granted reward raises AdsManager::RewardedVideoComplete when it has a
// subscriber.
//
// The fifteen handlers are bound to the AdColonySdk service while the component is enabled
// and unbound when it is disabled. The SDK delivers through the main-thread queue, so
// handlers run on the main thread. Unlike the other listeners it writes its lines always;
// only "Adcolony Rewarded Video Ad complete event called" needs AdsManager::debugLogEnable.
class AdcolonyCallbackEvents final : public Component {
public:
    void on_enable() override;
    void on_disable() override;

private:
    void OnConfigurationCompleted(const std::vector<AdColonyZone>& zones);
    void OnRequestInterstitial(const AdColonyAd& ad);
    void OnRequestInterstitialFailedWithZone(const std::string& zoneId);
    void OnOpened(const AdColonyAd& ad);
    void OnClosed(const AdColonyAd& ad);
    void OnExpiring(const AdColonyAd& ad);
    void OnIAPOpportunity(const AdColonyAd& ad, const std::string& iapProductId, int engagement);
    void OnRewardGranted(const std::string& zoneId, bool success, const std::string& name, int amount);
    void OnCustomMessageReceived(const std::string& type, const std::string& message);
    void OnAdViewOpened(const AdColonyView& adView);
    void OnAdViewLoaded(const AdColonyView& adView);
    void OnAdViewFailedToLoad(const AdColonyView& adView);
    void OnAdViewClosed(const AdColonyView& adView);
    void OnAdViewClicked(const AdColonyView& adView);
    void OnAdViewLeftApplication(const AdColonyView& adView);
    // Hides the ad layer's stored banner view; runs only as the delayed call of
    // OnAdViewLoaded.
    void HideAdView();

    void write(const std::string& line) const;

    listener_detail::SdkBindings bindings_;
};

// The text after "Configuration is successfull : " in the line written for each zone of a
// completed configuration: the zone's identifier and what the network says about it.
[[nodiscard]] std::string adcolony_zone_summary(const AdColonyZone& zone);

}  // namespace convoy
