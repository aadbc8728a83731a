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
    }
    if (admob_MediumRectBannerView) {
        debug_log("destroy admob medium rect banner");
        admob_MediumRectBannerView->hide();
        admob_MediumRectBannerView->destroy();
        admob_MediumRectBannerView.reset();
        Admob_mRecBannerLoaded = false;
    }
    if (admob_Interstitial) {
        debug_log("destroy admob interstitial");
        admob_Interstitial->destroy();
        admob_Interstitial.reset();
    }
    if (auto* unity = sdk<UnityAdsSdk>(); unity != nullptr && unity->banner_is_loaded()) {
        unity->banner_hide();
    }
    DestroyAdcolonyAds();
    destory_ApplovinAds();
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
    }
    if (adcolony_Interstitial_Ad) {
        if (adcolony != nullptr) {
            adcolony->destroy(adcolony_Interstitial_Ad);
        }
        adcolony_Interstitial_Ad.reset();
    }
}

void AdsManager::destory_ApplovinAds() {
    auto* applovin = sdk<AppLovinSdk>();
    if (EnableApplovin_Banner) {
        if (applovin != nullptr) {
            applovin->destroy_banner(applovin_Banner_Id);
        }
        ApplovinBannerLoaded = false;
    }
    if (EnableApplovin_mRectBanner) {
        if (applovin != nullptr) {
            applovin->destroy_mrec(applovin_mRecBanner_Id);
        }
        Applovin_mRecBannerLoaded = false;
    }
}

}  // namespace convoy
