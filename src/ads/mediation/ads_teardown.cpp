// Teardown of the held banners, medium rectangles and interstitials.

#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {
// The pause before the teardown, in seconds of real time (it also runs out while the game
// is paused).
constexpr double kTeardownPauseSeconds = 0.15;
}  // namespace

// Each destroyed ad is also forgotten: its reference is emptied and its loaded flag
// cleared, so that no later show (interstitials, banners, medium rectangles) picks a
// destroyed ad; those shows then request a new one as they do when none was loaded. The
// Unity Ads banner is only hidden, so its state stays. Rewarded videos and the native ad
// are left alone.
TimedSequence AdsManager::DestroyAllAds() {
    co_await wait_realtime(kTeardownPauseSeconds);
    if (admob_BannerView) {
        debug_log("destroy admob banner");
        admob_BannerView->hide();
        admob_BannerView->destroy();
        admob_BannerView.reset();
        AdmobBannerLoaded = false;
        mediation_.torn_down(AdNetwork::kAdmob, AdFormat::kBanner, now());
    }
    if (admob_MediumRectBannerView) {
        debug_log("destroy admob medium rect banner");
        admob_MediumRectBannerView->hide();
        admob_MediumRectBannerView->destroy();
        admob_MediumRectBannerView.reset();
        Admob_mRecBannerLoaded = false;
        mediation_.torn_down(AdNetwork::kAdmob, AdFormat::kMrec, now());
    }
    if (admob_Interstitial) {
        debug_log("destroy admob interstitial");
        admob_Interstitial->destroy();
        admob_Interstitial.reset();
        mediation_.torn_down(AdNetwork::kAdmob, AdFormat::kInterstitial, now());
    }
    if (auto* unity = sdk<UnityAdsSdk>(); unity != nullptr && unity->banner_is_loaded()) {
        unity->banner_hide();
        mediation_.hidden(AdNetwork::kUnity, AdFormat::kBanner);
    }
    DestroyAdcolonyAds();
    destory_ApplovinAds();
}

void AdsManager::torn_down_if_held(AdNetwork network, AdFormat format) {
    // AppLovin's banners are destroyed by their ids whether or not one was ever made.
    const FormatStatus& s = mediation_.status(network, format);
    if (s.requests > 0 || s.ready || s.showing) {
        mediation_.torn_down(network, format, now());
    }
}

void AdsManager::DestroyAdcolonyAds() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Destroy Adcolony Ads At Adsmanager");
    auto* adcolony = sdk<AdColonySdk>();
    if (adcolony_Banner_adView) {
        if (adcolony != nullptr) {
            adcolony->destroy_ad_view(adcolony_Banner_adView);
        }
        adcolony_Banner_adView.reset();
        AdcolonyBannerLoaded = false;
        mediation_.torn_down(AdNetwork::kAdColony, AdFormat::kBanner, now());
    }
    if (adcolony_Interstitial_Ad) {
        if (adcolony != nullptr) {
            adcolony->destroy(adcolony_Interstitial_Ad);
        }
        adcolony_Interstitial_Ad.reset();
        mediation_.torn_down(AdNetwork::kAdColony, AdFormat::kInterstitial, now());
    }
}

void AdsManager::destory_ApplovinAds() {
    auto* applovin = sdk<AppLovinSdk>();
    if (EnableApplovin_Banner) {
        if (applovin != nullptr) {
            applovin->destroy_banner(applovin_Banner_Id);
        }
        ApplovinBannerLoaded = false;
        torn_down_if_held(AdNetwork::kAppLovin, AdFormat::kBanner);
    }
    if (EnableApplovin_mRectBanner) {
        if (applovin != nullptr) {
            applovin->destroy_mrec(applovin_mRecBanner_Id);
        }
        Applovin_mRecBannerLoaded = false;
        torn_down_if_held(AdNetwork::kAppLovin, AdFormat::kMrec);
    }
}

}  // namespace convoy
