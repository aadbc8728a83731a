// Store links, the in-app review and the analytics events.

#include <memory>

#include "ads/mediation/ads_internal.h"
#include "platform/net/analytics.h"
#include "platform/net/store_review.h"

namespace convoy {

namespace {
// The device decides which links it opens (the desktop opens http, https and market links
// only, and logs a refusal). A link the configuration left empty opens nothing.
void open(Engine& engine, const std::string& link) {
    if (!link.empty()) {
        engine.device().open_link(link);
    }
}
}  // namespace

void AdsManager::RateUs() {
    if (rateUsLink.empty()) {
        debug_log("RateUs: rateUsLink is empty; nothing opened");
    }
    open(engine(), rateUsLink);
}

void AdsManager::MoreApps() {
    if (moreAppsLink.empty()) {
        debug_log("MoreApps: moreAppsLink is empty; nothing opened");
    }
    open(engine(), moreAppsLink);
}

void AdsManager::PrivacyPolicy() {
    if (PrivacyPloicyURL.empty()) {
        debug_log("PrivacyPolicy: PrivacyPloicyURL is empty; nothing opened");
    }
    open(engine(), PrivacyPloicyURL);
}

void AdsManager::InAppReview() {
    StoreReview* review = sdk<StoreReview>();
    if (review == nullptr) {
        return;  // no store review service in this run: the flow ends silently
    }
    // The service runs a completion only while it is alive, so the handler may keep it.
    review->request_review_flow([review](const ReviewFlowResult& result) {
        if (result.error != StoreReviewError::kNone || !result.info) {
            return;
        }
        // The launch's outcome is neither awaited nor examined.
        review->launch_review_flow(*result.info);
    });
}

void AdsManager::UnityAnalytics_levelStart(int levelnum) {
    if (auto* analytics = sdk<Analytics>()) {
        analytics->level_start("level_start", AnalyticsData{{"level_index", levelnum}});
    }
}

void AdsManager::UnityAnalytics_levelComplete(int levelnum) {
    if (auto* analytics = sdk<Analytics>()) {
        analytics->level_complete("level_complete", AnalyticsData{{"level_index", levelnum}});
    }
}

void AdsManager::UnityAnalytics_levelFail(int levelnum) {
    if (auto* analytics = sdk<Analytics>()) {
        analytics->custom_event("level_fail", AnalyticsData{{"level_index", levelnum}});
    }
}

void AdsManager::UnityAnalytics_ModeSelect(int modenum) {
    if (auto* analytics = sdk<Analytics>()) {
        analytics->custom_event("mode_num", AnalyticsData{{"mode_index", modenum}});
    }
}

}  // namespace convoy
