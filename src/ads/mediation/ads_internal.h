#pragma once

// Shared by the ad layer's source files only.

#include "ads/mediation/ads_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

namespace ads_internal {
// The stored consent answer: -1 unanswered, 0 declined, 1 agreed.
inline constexpr const char* kGdprPolicy = "GDPRPolicy";
// Written (always) when an AdMob request finds no AdmobEvent to register with: the ad
// then loads without listener handlers, so its loaded flag and reload never happen.
inline constexpr const char* kNoAdmobListener =
    "No AdmobEvent listener: the AdMob request loads without listener handlers";
// "admob", "unity", "applovin", "chartboost", "adcolony"; "none" for none.
[[nodiscard]] inline const char* network_name(Ads_Network network) {
    switch (network) {
        case Ads_Network::chartboost:
            return "chartboost";
        case Ads_Network::Admob:
            return "admob";
        case Ads_Network::Unity:
            return "unity";
        case Ads_Network::adcolony:
            return "adcolony";
        case Ads_Network::applovin:
            return "applovin";
        case Ads_Network::none:
            break;
    }
    return "none";
}
// Wraps a handler `body(AdsManager&, args...)` for an SDK's event: the SDK may call after the
// ad layer is gone, so the layer is reached through its handle and a call finds nothing to do
// then.
inline auto on_layer(AdsManager& ads) {
    return [self = Ref<AdsManager>(&ads)](auto body) {
        return [self, body](auto&&... args) {
            if (AdsManager* layer = self.get()) {
                body(*layer, args...);
            }
        };
    };
}

}  // namespace ads_internal

template <typename Sdk>
Sdk* AdsManager::sdk() const {
    return engine().services().find<Sdk>();
}

}  // namespace convoy
