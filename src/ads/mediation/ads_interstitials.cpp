// Interstitials: the loading splash and its real-time wait, the first, second and random
// fallback networks, and each network's interstitial request and show.

#include "ads/listeners/admob_event.h"
#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_internal.h"
#include "platform/ads/chartboost_sdk.h"
#include "platform/scene_object.h"

namespace convoy {

namespace {
constexpr const char* kAdmobTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
}  // namespace

void AdsManager::ShowInterstitial(Ads_Network first_AdNetwork, Ads_Network second_AdNetwork,
                                  bool isActiveLoadingAd_Splash) {
    debug_log("Show Interstital At Adsmanager ");
    firstPriorityAd = first_AdNetwork;
    if (second_AdNetwork != Ads_Network::none) {
        secondPriorityAd = second_AdNetwork;
        temp_SecondPriority = 0;
    }
    if (loadingAd_splash && isActiveLoadingAd_Splash && isActive_AdSplash) {
        set_active(loadingAd_splash, true);
    }
    start_sequence(ShowInterstitial_Delay());
}

TimedSequence AdsManager::ShowInterstitial_Delay() {
    co_await wait_realtime(loadingAd_DelayTime);
    set_active(loadingAd_splash, false);
    dispatch_interstitial(firstPriorityAd);
}

void AdsManager::dispatch_interstitial(Ads_Network network) {
    switch (network) {
        case Ads_Network::chartboost:
            ShowChartBoost_Interstitial();
            break;
        case Ads_Network::Admob:
            ShowInterstitial_Admob();
            break;
        case Ads_Network::Unity:
            ShowUnityAd_Interstitial();
            break;
        case Ads_Network::adcolony:
            Show_Interstitial_Adcolony();
            break;
        case Ads_Network::applovin:
            ShowAppLovin_Interstitial();
            break;
        case Ads_Network::none:
            break;
    }
}

void AdsManager::AllAdNetworks_InterstitalShow(Ads_Network adNetworks) {
    bool draw_due = false;
    if (temp_SecondPriority != -1) {
        temp_SecondPriority = static_cast<int>(secondPriorityAd);
        draw_due = secondPriorityAd == Ads_Network::none;
    }
    Ads_Network to_try = adNetworks;
    if (draw_due) {
        // Draw until the network is neither "none" (temp_SecondPriority is 0 here) nor the
        // first network; each value looked at is logged, the starting 0 included.
        int n = 0;
        while (n == temp_SecondPriority || n == static_cast<int>(firstPriorityAd)) {
            always_log("random value : " + std::to_string(n));
            n = engine().random().range(1, 6);
        }
        temp_SecondPriority = -1;
        to_try = static_cast<Ads_Network>(n);
    }
    secondPriorityAd = Ads_Network::none;
    dispatch_interstitial(to_try);
}

void AdsManager::ShowChartBoost_Interstitial() {
    if (!Enable_ChartboostAdNetwork) {
        return;
    }
    debug_log("ShowChartBoost At Adsmanager");
    auto* chartboost = sdk<ChartboostSdk>();
    if (chartboost != nullptr && chartboost->has_interstitial(kChartboostDefaultLocation)) {
        chartboost->show_interstitial(kChartboostDefaultLocation);
        return;
    }
    if (chartboost != nullptr) {
        chartboost->cache_interstitial(kChartboostDefaultLocation);
    }
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::ShowInterstitial_Admob() {
    if (!Enable_AdmobAdNetwork) {
        return;
    }
    debug_log("ShowInterstitial_Admob At Adsmanager");
    if (admob_Interstitial && admob_Interstitial->is_loaded()) {
        admob_Interstitial->show();
        return;
    }
    RequestInterstitial_Admob();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::ShowUnityAd_Interstitial() {
    if (!Enable_UnityAdNetwork) {
        return;
    }
    debug_log("Show Unity Ad At Adsmanager");
    auto* unity = sdk<UnityAdsSdk>();
    if (unity != nullptr && unity->is_ready(Unity_Video_PlacementId)) {
        UnityAdsShowReceiver receiver;
        if (UnityAdsEventListener* listener = unityAdEventListener.get()) {
            receiver = listener->show_receiver();
        }
        unity->show(Unity_Video_PlacementId, std::move(receiver));
        return;
    }
    Request_UnityAd();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::Show_Interstitial_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Show Adcolony Interstitial Ad");
    if (adcolony_Interstitial_Ad) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->show(adcolony_Interstitial_Ad);
        }
        return;
    }
    Request_Interstitial_Adcolony();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::ShowAppLovin_Interstitial() {
    if (!Enable_ApplovinAdNetwork) {
        return;
    }
    debug_log("ShowAppLovin Interstitial At Adsmanager");
    auto* applovin = sdk<AppLovinSdk>();
    if (applovin != nullptr && applovin->is_interstitial_ready(applovin_Interstitial_Id)) {
        applovin->show_interstitial(applovin_Interstitial_Id);
        return;
    }
    Request_AppLovin_Interstitial();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::RequestInterstitial_Admob() {
    if (!Enable_AdmobAdNetwork) {
        return;
    }
    debug_log("Request Interstitial At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    admob_Interstitial =
        admob->create_interstitial(TestAdsEnable ? kAdmobTestInterstitialId : admob_Interstitial_Id);
    const AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        listener->RegisterAdmob_InterstitialEvent();
    } else {
        always_log(ads_internal::kNoAdmobListener);
    }
    admob_Interstitial->load(request);
}

void AdsManager::Request_UnityAd() {
    if (!Enable_UnityAdNetwork) {
        return;
    }
    debug_log("Load Unity Ad At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        UnityAdsLoadReceiver receiver;
        if (UnityAdsEventListener* listener = unityAdEventListener.get()) {
            receiver = listener->load_receiver();
        }
        unity->load(Unity_Video_PlacementId, std::move(receiver));
    }
}

void AdsManager::Request_AppLovin_Interstitial() {
    if (!Enable_ApplovinAdNetwork) {
        return;
    }
    debug_log("Request Applovin Interstitial At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->load_interstitial(applovin_Interstitial_Id);
    }
}

void AdsManager::Request_Interstitial_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Interstitial Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        adcolony->request_interstitial(Adcolony_Interstitial_ID);
    }
}

}  // namespace convoy
