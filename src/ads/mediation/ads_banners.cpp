// Banners and medium rectangles: the banner order across four networks, the medium
// rectangle with the other network standing in, and each network's request, show and hide.
// Requests load without showing; visibility changes only through the show and hide
// operations.

#include "ads/listeners/admob_event.h"
#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {
// The network's published sample banner unit, used in test mode for the banner and the
// medium rectangle alike.
constexpr const char* kAdmobTestBannerId = "ca-app-pub-3940256099942544/6300978111";
constexpr AdmobAdSize kAdmobBannerSize{320, 50};
constexpr AdmobAdSize kAdmobMediumRectSize{200, 200};
}  // namespace

void AdsManager::ShowBanner() {
    debug_log("ShowBanner At Adsmanager");
    // The choice looks at the banner switch and the loaded flag only; the chosen show then
    // applies its full gate, and no other network is tried when that gate is closed.
    auto* unity = sdk<UnityAdsSdk>();
    if (EnableAdmob_Banner && AdmobBannerLoaded) {
        ShowAdmob_Banner();
    } else if (EnableUnity_Banner && unity != nullptr && unity->banner_is_loaded()) {
        Show_Unity_Banner();
    } else if (EnableApplovin_Banner && ApplovinBannerLoaded) {
        Show_Banner_Applovin();
    } else if (EnableAdcolony_Banner && AdcolonyBannerLoaded) {
        Show_Banner_Adcolony();
    } else {
        RequestBanner_Admob();
        Request_BannerAd_Adcolony();
        Request_UnityBannerAd();
        Initialize_Banner_Applovin();
        always_log("No banner shown");
    }
}

void AdsManager::HideBanner() {
    debug_log("HideBanner At Adsmanager");
    HideAdmob_Banner();
    Hide_Unity_Banner();
    Hide_Banner_Applovin();
    Hide_Banner_Adcolony();
}

void AdsManager::ShowBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork) {
    switch (bannerNetwork) {
        case Banner_Ads_Networks::Admob:
            ShowAdmob_Banner();
            break;
        case Banner_Ads_Networks::Unity:
            Show_Unity_Banner();
            break;
        case Banner_Ads_Networks::adcolony:
            Show_Banner_Adcolony();
            break;
        case Banner_Ads_Networks::applovin:
            Show_Banner_Applovin();
            break;
        case Banner_Ads_Networks::none:
            break;
    }
}

void AdsManager::HideBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork) {
    switch (bannerNetwork) {
        case Banner_Ads_Networks::Admob:
            HideAdmob_Banner();
            break;
        case Banner_Ads_Networks::Unity:
            Hide_Unity_Banner();
            break;
        case Banner_Ads_Networks::adcolony:
            Hide_Banner_Adcolony();
            break;
        case Banner_Ads_Networks::applovin:
            Hide_Banner_Applovin();
            break;
        case Banner_Ads_Networks::none:
            break;
    }
}

void AdsManager::ShowBanner_MediumRect(mRec_Ads_Network mRec_network) {
    debug_log("Show Medium Rect Banner At Adsmanager");
    switch (mRec_network) {
        case mRec_Ads_Network::applovin:
            if (Applovin_mRecBannerLoaded) {
                Show_mRecBanner_Applovin();
            } else {
                InitializeMRecAds_Applovin();
                ShowAdmob_MediumRectBanner();
            }
            break;
        case mRec_Ads_Network::Admob:
            // The view's existence counts, loaded or not.
            if (admob_MediumRectBannerView) {
                ShowAdmob_MediumRectBanner();
            } else {
                Request_MediumRectBanner_Admob();
                Show_mRecBanner_Applovin();
            }
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

void AdsManager::HideBanner_MediumRect() {
    debug_log("Hide Medium Rect Banner At Adsmanager");
    HideAdmob_MediumRectBanner();
    Hide_mRecBanner_Applovin();
}

void AdsManager::Show_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork) {
    switch (mRecbannerNetwork) {
        case mRec_Ads_Network::applovin:
            Show_mRecBanner_Applovin();
            break;
        case mRec_Ads_Network::Admob:
            ShowAdmob_MediumRectBanner();
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

void AdsManager::Hide_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork) {
    switch (mRecbannerNetwork) {
        case mRec_Ads_Network::applovin:
            Hide_mRecBanner_Applovin();
            break;
        case mRec_Ads_Network::Admob:
            HideAdmob_MediumRectBanner();
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

// --- AdMob -------------------------------------------------------------------------------

void AdsManager::RequestBanner_Admob() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("RequestBanner Admob At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestBannerId : AdmobBanner_Id;
    if (admob_BannerView) {
        admob_BannerView->destroy();
    }
    admob_BannerView = admob->create_banner_view(unit, kAdmobBannerSize, Admob_BannerPosition);
    const AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        listener->RegisterAdmobBannerEvent();
    } else {
        always_log(ads_internal::kNoAdmobListener);
    }
    admob_BannerView->load(request);
    admob_BannerView->hide();
}

void AdsManager::ShowAdmob_Banner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("ShowAdmob_Banner At Adsmanager");
    if (admob_BannerView) {
        admob_BannerView->show();
    }
}

void AdsManager::HideAdmob_Banner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("HideAdmob_Banner At Adsmanager");
    if (admob_BannerView) {
        admob_BannerView->hide();
    }
}

void AdsManager::Request_MediumRectBanner_Admob() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("Request MediumRectBanner Admob At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestBannerId : Admob_MediumRectBanner_Id;
    if (admob_MediumRectBannerView) {
        admob_MediumRectBannerView->destroy();
    }
    admob_MediumRectBannerView =
        admob->create_banner_view(unit, kAdmobMediumRectSize, Admob_MediumRectBannerPosition);
    const AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        listener->RegisterAdmob_MediumRect_BannerEvent();
    } else {
        always_log(ads_internal::kNoAdmobListener);
    }
    admob_MediumRectBannerView->load(request);
    admob_MediumRectBannerView->hide();
}

void AdsManager::ShowAdmob_MediumRectBanner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("ShowAdmob Medium RectBanner At Adsmanager");
    if (admob_MediumRectBannerView) {
        admob_MediumRectBannerView->show();
    }
}

void AdsManager::HideAdmob_MediumRectBanner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("HideAdmob MediumRectBanner At Adsmanager");
    if (admob_MediumRectBannerView) {
        admob_MediumRectBannerView->hide();
    }
}

// --- Unity Ads ---------------------------------------------------------------------------

void AdsManager::Request_UnityBannerAd() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    debug_log("Load Unity Banner At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_set_position(unity_BannerPosition);
        unity->banner_load(Unity_Banner_PlacementId);
    }
}

void AdsManager::Show_Unity_Banner() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    debug_log("Show_Unity_BannerWhenReady At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_set_position(unity_BannerPosition);
        if (unity->banner_is_loaded()) {
            unity->banner_show(Unity_Banner_PlacementId);
        }
    }
}

void AdsManager::Hide_Unity_Banner() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_hide();
    }
}

// --- AppLovin MAX ------------------------------------------------------------------------

void AdsManager::Initialize_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Initialize Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->create_banner(applovin_Banner_Id, applovin_BannerPosition);
        applovin->set_banner_extra_parameter(applovin_Banner_Id, "adaptive_banner", "true");
        applovin->set_banner_background_color(applovin_Banner_Id, MaxColor{0.5F, 0.5F, 0.5F, 1.0F});
    }
}

void AdsManager::Show_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Show Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->show_banner(applovin_Banner_Id);
    }
}

void AdsManager::Hide_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Hide Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->hide_banner(applovin_Banner_Id);
    }
}

void AdsManager::InitializeMRecAds_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Initialize Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->create_mrec(applovin_mRecBanner_Id, applovin_mRecBanner_Position);
    }
}

void AdsManager::Show_mRecBanner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Show Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->show_mrec(applovin_mRecBanner_Id);
    }
}

void AdsManager::Hide_mRecBanner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Hide Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->hide_mrec(applovin_mRecBanner_Id);
    }
}

// --- AdColony ----------------------------------------------------------------------------

void AdsManager::Request_BannerAd_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Banner Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        adcolony->request_ad_view(Adcolony_Banner_ID, kAdColonyBannerSize, adcolony_BannerPosition,
                                  AdColonyAdOptions{});
    }
}

void AdsManager::Show_Banner_Adcolony() {
    if (!Enable_AdcolonyAdNetwork || !EnableAdcolony_Banner) {
        return;
    }
    debug_log("Show Banner Adcolony Ads At Adsmanager");
    if (adcolony_Banner_adView) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->show_ad_view(adcolony_Banner_adView);
        }
    }
}

void AdsManager::Hide_Banner_Adcolony() {
    // Written before the gate, so a hide with AdColony switched off still leaves its line.
    debug_log("Hide Adcolony Ads At Adsmanager");
    if (!Enable_AdcolonyAdNetwork || !EnableAdcolony_Banner) {
        return;
    }
    if (adcolony_Banner_adView) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->hide_ad_view(adcolony_Banner_adView);
        }
    }
}

}  // namespace convoy
