#pragma once

// A start-up screen's ad layer on the five scripted SDKs, for the ad layer's tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/listeners/admob_event.h"
#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_manager.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "support/test_engine.h"

namespace convoy::testing {

inline constexpr const char* kMaxBanner = "max-banner";
inline constexpr const char* kMaxMrec = "max-mrec";
inline constexpr const char* kMaxInterstitial = "max-inter";
inline constexpr const char* kMaxRewarded = "max-rewarded";
inline constexpr const char* kZoneBanner = "zone-banner";
inline constexpr const char* kZoneInterstitial = "zone-inter";
inline constexpr const char* kZoneRewarded = "zone-rewarded";

// `counts` with `n` added to each (handlers bound on top of the ad layer's own observers).
inline std::vector<std::size_t> plus(std::vector<std::size_t> counts, std::size_t n) {
    for (auto& c : counts) {
        c += n;
    }
    return counts;
}

// Number of calls named `op`.
inline std::size_t count(const std::vector<SdkCall>& calls, const std::string& op) {
    return calls_named(calls, op).size();
}

class AdsFixture : public ::testing::Test {
protected:
    TestEngine t;
    AdmobSdk& admob = t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    UnityAdsSdk& unity = t->services().set(std::make_unique<UnityAdsSdk>(t.engine(), SimOptions{}));
    AppLovinSdk& applovin = t->services().set(std::make_unique<AppLovinSdk>(t.engine(), SimOptions{}));
    ChartboostSdk& chartboost = t->services().set(std::make_unique<ChartboostSdk>(t.engine(), SimOptions{}));
    AdColonySdk& adcolony = t->services().set(std::make_unique<AdColonySdk>(t.engine(), SimOptions{}));
    AdsManager* ads = nullptr;
    SceneObject* splash = nullptr;
    SceneObject* dialog = nullptr;

    // The start-up screen: the two listeners, then the ad layer with ids for every network,
    // its splash and consent dialog (both hidden), woken as a layout is. `consent` is the
    // stored "GDPRPolicy" (-1 unanswered: nothing starts by itself).
    // std::nullopt: the store has no key yet (a first launch).
    void build(std::optional<int> consent = -1, bool with_admob_listener = true) {
        if (consent) {
            t.prefs().set_int("GDPRPolicy", *consent);
        }
        t->begin_build();
        if (with_admob_listener) {
            t->create_object("AdmobEvent").add_component<AdmobEvent>();
        }
        t->create_object("UnityAdsEventListener").add_component<UnityAdsEventListener>();
        SceneObject& layer = t->create_object("Adsmanager");
        splash = &layer.create_child("LoadingSplash");
        splash->set_active(false);
        dialog = &layer.create_child("GDPRDialog");
        dialog->set_active(false);
        ads = &layer.add_component<AdsManager>();
        ads->loadingAd_splash = splash;
        ads->GDPRDialoge = dialog;
        ads->AdmobBanner_Id = "admob-banner";
        ads->Admob_MediumRectBanner_Id = "admob-mrec";
        ads->admob_Interstitial_Id = "admob-inter";
        ads->admob_Rewarded_Id = "admob-rewarded";
        ads->admob_Native_Id = "admob-native";
        ads->UnityAd_App_Id = "unity-game";
        ads->applovin_Banner_Id = kMaxBanner;
        ads->applovin_mRecBanner_Id = kMaxMrec;
        ads->applovin_Interstitial_Id = kMaxInterstitial;
        ads->applovin_RewardedVideo_Id = kMaxRewarded;
        ads->Adcolony_AppID = "adc-app";
        ads->Adcolony_Banner_ID = kZoneBanner;
        ads->Adcolony_Interstitial_ID = kZoneInterstitial;
        ads->Adcolony_RewardedVideo_ID = kZoneRewarded;
        ads->chartboost_Appid = "cb-app";
        ads->chartboost_App_Signature = "cb-signature-secret";
        ads->applovin_Key = std::string(86, 'k');
        configure(*ads);
        t->end_build();
        // The AdColony listener is not part of this build: its fills reach the ad layer here.
        fills_.push_back(adcolony.callbacks().on_request_interstitial.bind([this](const AdColonyAd& ad) {
            if (ad->zone_id == kZoneInterstitial) {
                ads->adcolony_Interstitial_Ad = ad;
            }
            if (ad->zone_id == kZoneRewarded) {
                ads->adcolony_RewardedVideo_Ad = ad;
            }
        }));
        fills_.push_back(adcolony.callbacks().on_ad_view_loaded.bind([this](const AdColonyView& view) {
            ads->AdcolonyBannerLoaded = true;
            ads->adcolony_Banner_adView = view;
        }));
    }
    // Settings a test wants before the layer wakes.
    virtual void configure(AdsManager& /*layer*/) {}

    // Unity Ads started, with the placement loaded and ready.
    void unity_ready(const std::string& placement) {
        if (!unity.is_initialized()) {
            unity.initialize("unity-game", false, true, {});
            unity.complete_start();
            t.step_frames(1);
        }
        unity.load(placement, {});
        unity.fill(placement);
        t.step_frames(1);
    }
    // An AdColony ad of `zone` has reached the ad layer.
    void adcolony_ready(const std::string& zone) {
        adcolony.request_interstitial(zone);
        adcolony.fill(zone);
        t.step_frames(1);
    }
    // AppLovin started, with the full-screen ad of `unit` loaded.
    void applovin_ready(MaxFormat format, const std::string& unit) {
        if (!applovin.is_initialized()) {
            applovin.initialize();
            applovin.complete_start();
            t.step_frames(1);
        }
        if (format == MaxFormat::kInterstitial) {
            applovin.load_interstitial(unit);
        } else {
            applovin.load_rewarded_ad(unit);
        }
        applovin.fill(format, unit);
        t.step_frames(1);
    }
    std::vector<std::string> log_lines_starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& line : t.log().lines()) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    // The kit's own handlers on the AdColony SDK (its fills reach the ad layer through them).
    std::vector<Connection> fills_;
};

}  // namespace convoy::testing
