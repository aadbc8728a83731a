#pragma once

#include <array>
#include <vector>

#include "ads/mediation/mediation_tracker.h"

namespace convoy {

class AdsManager;
class Connection;

// What the ad layer knows of one network: how to request a format on it, where its loaded
// full-screen ads stand, how its outcomes reach the tracker, and its switch. One stateless
// adapter per network (network_adapters()); everything they act on is the AdsManager
// passed in, so they hold nothing that could outlive it. Main thread only.
class NetworkAdapter {
public:
    NetworkAdapter() = default;
    NetworkAdapter(const NetworkAdapter&) = delete;
    NetworkAdapter& operator=(const NetworkAdapter&) = delete;
    virtual ~NetworkAdapter() = default;

    [[nodiscard]] virtual AdNetwork network() const = 0;
    // The ad layer's switch for the network (Enable_*AdNetwork).
    [[nodiscard]] virtual bool enabled(const AdsManager& ads) const = 0;
    // Starts a load of `format` through the ad layer's own request operation; nothing for
    // a format the network does not serve (see serves()).
    virtual void request(AdsManager& ads, AdFormat format) const = 0;
    // An interstitial (kInterstitial) or rewarded video (any other format) is loaded and
    // can be shown now.
    [[nodiscard]] virtual bool ready(const AdsManager& ads, AdFormat format) const = 0;
    // The network has dropped that loaded ad before it was shown.
    [[nodiscard]] virtual bool expired(const AdsManager& ads, AdFormat format) const = 0;
    // Drops the ad layer's own reference to an expired full-screen ad.
    virtual void forget(AdsManager& /*ads*/, AdFormat /*format*/) const {}
    // Binds the tracking of the network-wide callbacks into `out`. Networks whose outcomes
    // come per request (AdMob's ad objects, Unity Ads' receivers) bind nothing here.
    virtual void observe(AdsManager& /*ads*/, std::vector<Connection>& /*out*/) const {}
    // The network's own step of the per-frame upkeep, after expiries and before retries;
    // `now` in real seconds.
    virtual void upkeep(AdsManager& /*ads*/, double /*now*/) const {}
};

// The adapters in kAdNetworks order.
[[nodiscard]] const std::array<const NetworkAdapter*, 5>& network_adapters();
[[nodiscard]] const NetworkAdapter& adapter_for(AdNetwork network);

}  // namespace convoy
