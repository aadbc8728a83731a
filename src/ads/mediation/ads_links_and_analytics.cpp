// Store links, the in-app review and the analytics events.

#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {
// A link the configuration left empty opens nothing.
void open(Engine& engine, const std::string& link) {
    if (!link.empty()) {
        engine.device().open_link(link);
    }
}
}  // namespace

void AdsManager::RateUs() {
    open(engine(), rateUsLink);
}

void AdsManager::MoreApps() {
    open(engine(), moreAppsLink);
}

void AdsManager::PrivacyPolicy() {
    open(engine(), PrivacyPloicyURL);
}

// The review flow and the analytics events need the platform's review and analytics
// services, which this build does not have yet; until then they do nothing.
void AdsManager::InAppReview() {}
void AdsManager::UnityAnalytics_levelStart(int /*levelnum*/) {}
void AdsManager::UnityAnalytics_levelComplete(int /*levelnum*/) {}
void AdsManager::UnityAnalytics_levelFail(int /*levelnum*/) {}
void AdsManager::UnityAnalytics_ModeSelect(int /*modenum*/) {}

}  // namespace convoy
