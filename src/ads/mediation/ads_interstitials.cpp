// Interstitials: the loading splash and its real-time wait, the first, second and random
// fallback networks, and each network's interstitial request and show.

#include "ads/listeners/admob_event.h"
#include "ads/mediation/ads_internal.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace {
// Takes the place of admob_Interstitial_Id while TestAdsEnable is set, so that test runs do not
// request the configured unit.
constexpr const char* kAdmobTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
}  // namespace

// Starts an ad break but shows no ad itself: it stores the networks to try, raises the splash and
// leaves the rest to the ShowInterstitial_Delay sequence. A call made out of focus is journalled
// as skipped before any of the priority fields change.
void AdsManager::ShowInterstitial(Ads_Network first_AdNetwork, Ads_Network second_AdNetwork,
                                  bool isActiveLoadingAd_Splash, AdPlacement placement) {
    // An interstitial while the player looks at another window (the pause that the focus
    // loss itself brings) would be an impression that no one sees.
    if (!engine().input().foreground()) {
        skip_break(placement, first_AdNetwork, second_AdNetwork);
        return;
    }
    debug_log("Show Interstital At Adsmanager ");
    firstPriorityAd = first_AdNetwork;
    // A named second network also sets temp_SecondPriority to 0, which allows the random draw
    // again after an earlier chain has used it up (-1). With none, both fields keep what they held
    // before.
    if (second_AdNetwork != Ads_Network::none) {
        secondPriorityAd = second_AdNetwork;
        temp_SecondPriority = 0;
    }
    if (loadingAd_splash && isActiveLoadingAd_Splash && isActive_AdSplash) {
        set_active(loadingAd_splash, true);
    }
    // The sequence and its wait run whether or not the splash was raised.
    start_sequence(ShowInterstitial_Delay(placement));
}

// Fills a local Break, not break_, so the record of the last dispatched break is left alone.
// Nothing was dispatched, so tried stays empty.
void AdsManager::skip_break(AdPlacement placement, Ads_Network first, Ads_Network second) {
    debug_log(std::string("ad break skipped (") + placement_key(placement) +
              "): the game is not in the foreground");
    MediationTracker::Break b;
    b.placement = placement;
    b.first = ads_internal::network_name(first);
    b.second = ads_internal::network_name(second);
    b.ready = ready_interstitials();
    b.skipped = "unfocused";
    mediation_.game_break(b, now());
}

// Runs the break after the splash wait. Focus is checked a second time because the player may have
// left during the wait, and the splash is taken down before that check so that a skipped break
// does not leave it up.
TimedSequence AdsManager::ShowInterstitial_Delay(AdPlacement placement) {
    co_await wait_realtime(loadingAd_DelayTime);
    set_active(loadingAd_splash, false);
    if (!engine().input().foreground()) {
        skip_break(placement, firstPriorityAd, secondPriorityAd);
        co_return;
    }
    // The game break as the journal keeps it: who was asked, who had an ad, who was tried,
    // who showed one and what it earned.
    break_ = MediationTracker::Break{};
    break_.placement = placement;
    // Taken before the dispatch, which can use up an ad or request new ones.
    break_.ready = ready_interstitials();
    break_.first = ads_internal::network_name(firstPriorityAd);
    break_.second = ads_internal::network_name(secondPriorityAd);
    // Fallbacks run as nested calls inside this one dispatch, so the flag covers the whole chain:
    // with Admob empty and Unity showing, tried ends as "admob", "unity".
    in_break_ = true;
    dispatch_interstitial(firstPriorityAd);
    in_break_ = false;
    mediation_.game_break(break_, now());
}

// Serves the first network and the fallbacks alike. A network counts as tried before its show
// method runs, so one that turns out to be disabled or without an ad is listed too.
void AdsManager::dispatch_interstitial(Ads_Network network) {
    if (in_break_ && network != Ads_Network::none) {
        break_.tried.emplace_back(ads_internal::network_name(network));
    }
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

// Picks the next network after one had no ad. The show methods call back into this one, so a chain
// with a second network runs at most through the first, the second and one random draw. The draw
// excludes only the first network and so may name the second again.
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
        // With the first network at 2 and draws of 2 and then 4, the log gets 0 and 2, and 4 is
        // dispatched.
        while (n == temp_SecondPriority || n == static_cast<int>(firstPriorityAd)) {
            always_log("random value : " + std::to_string(n));
            n = engine().random().range(1, 6);
        }
        // Marks the draw as spent. If the drawn network has no ad either, the next call gets none,
        // skips the draw and dispatches none, which ends the recursion.
        temp_SecondPriority = -1;
        to_try = static_cast<Ads_Network>(n);
    }
    // Cleared before the dispatch because the show methods read this field for their fallback: the
    // next failure then passes none instead of the same network again.
    secondPriorityAd = Ads_Network::none;
    dispatch_interstitial(to_try);
}

// Shows a cached ad, or asks for a new one and passes the break on at once, without waiting for a
// load. A disabled network returns early with no fallback; the other show methods follow the same
// pattern.
void AdsManager::ShowChartBoost_Interstitial() {
    if (!Enable_ChartboostAdNetwork) {
        return;
    }
    debug_log("ShowChartBoost At Adsmanager");
    auto* chartboost = sdk<ChartboostSdk>();
    if (chartboost != nullptr && chartboost->has_interstitial(kChartboostDefaultLocation)) {
        chartboost->show_interstitial(kChartboostDefaultLocation);
        // A should-display handler may decline: the ad then stays cached and was not shown.
        if (!chartboost->has_interstitial(kChartboostDefaultLocation)) {
            note_shown(AdNetwork::kChartboost, AdFormat::kInterstitial);
        }
        return;
    }
    cache_chartboost_interstitial();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

void AdsManager::ShowInterstitial_Admob() {
    if (!Enable_AdmobAdNetwork) {
        return;
    }
    debug_log("ShowInterstitial_Admob At Adsmanager");
    if (admob_Interstitial && admob_Interstitial->is_loaded()) {
        admob_Interstitial->show();
        note_shown(AdNetwork::kAdmob, AdFormat::kInterstitial);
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
    if (show_unity_placement(Unity_Video_PlacementId, AdFormat::kInterstitial)) {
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
    // A spent ad (shown, expired, destroyed) is no ad: the chain moves on and a new one is
    // asked for, as with none.
    auto* adcolony = sdk<AdColonySdk>();
    if (adcolony_usable(adcolony_Interstitial_Ad) && adcolony != nullptr) {
        // The copy keeps show and forget_adcolony on the same ad even if the member changes in
        // between.
        const AdColonyAd ad = adcolony_Interstitial_Ad;
        // Noted before the show call, so anything the SDK reports from inside show comes after the
        // note.
        note_shown(AdNetwork::kAdColony, AdFormat::kInterstitial);
        adcolony->show(ad);
        forget_adcolony(ad);  // used up by its show
        return;
    }
    forget_adcolony(adcolony_Interstitial_Ad);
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
        note_shown(AdNetwork::kAppLovin, AdFormat::kInterstitial);
        applovin->show_interstitial(applovin_Interstitial_Id);
        return;
    }
    Request_AppLovin_Interstitial();
    AllAdNetworks_InterstitalShow(secondPriorityAd);
}

// Each call makes a new interstitial object, so handlers have to be registered anew:
// begin_admob_load is given the register function and runs before load, so that an early event
// does not come ahead of the handlers.
void AdsManager::RequestInterstitial_Admob() {
    if (!Enable_AdmobAdNetwork) {
        return;
    }
    debug_log("Request Interstitial At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestInterstitialId : admob_Interstitial_Id;
    admob_Interstitial = admob->create_interstitial(unit);
    const AdmobRequest request = begin_admob_load(*admob_Interstitial, AdFormat::kInterstitial, unit,
                                                  &AdmobEvent::RegisterAdmob_InterstitialEvent);
    admob_Interstitial->load(request);
}

void AdsManager::Request_UnityAd() {
    if (!Enable_UnityAdNetwork) {
        return;
    }
    debug_log("Load Unity Ad At Adsmanager");
    load_unity_placement(Unity_Video_PlacementId, AdFormat::kInterstitial);
}

void AdsManager::Request_AppLovin_Interstitial() {
    if (!Enable_ApplovinAdNetwork) {
        return;
    }
    debug_log("Request Applovin Interstitial At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // Recorded before the SDK call, so that an answer arriving during the call finds its
        // request already noted.
        mediation_.requested(AdNetwork::kAppLovin, AdFormat::kInterstitial, applovin_Interstitial_Id, now());
        applovin->load_interstitial(applovin_Interstitial_Id);
    }
}

// Without the SDK service nothing is requested and no request is recorded.
void AdsManager::Request_Interstitial_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Interstitial Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        mediation_.requested(AdNetwork::kAdColony, AdFormat::kInterstitial, Adcolony_Interstitial_ID, now());
        adcolony->request_interstitial(Adcolony_Interstitial_ID);
    }
}

}  // namespace convoy
