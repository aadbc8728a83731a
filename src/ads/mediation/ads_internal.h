#pragma once

// Shared by the ad layer's source files only.

#include "ads/mediation/ads_manager.h"
#include "platform/engine.h"

namespace convoy {

namespace ads_internal {
// The stored consent answer: -1 unanswered, 0 declined, 1 agreed.
inline constexpr const char* kGdprPolicy = "GDPRPolicy";
// Written (always) when an AdMob request finds no AdmobEvent to register with: the ad
// then loads without listener handlers, so its loaded flag and reload never happen.
inline constexpr const char* kNoAdmobListener =
    "No AdmobEvent listener: the AdMob request loads without listener handlers";
}  // namespace ads_internal

template <typename Sdk>
Sdk* AdsManager::sdk() const {
    return engine().services().find<Sdk>();
}

}  // namespace convoy
