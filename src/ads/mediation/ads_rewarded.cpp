// Rewarded videos: the availability check across four networks, the show of the network it
// found, and each network's rewarded request. The listeners raise RewardedVideoComplete.

#include "ads/listeners/admob_event.h"
#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {
// Requested in place of admob_Rewarded_Id while TestAdsEnable is set, so a test run does not load
// the real unit.
constexpr const char* kAdmobTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
}  // namespace

// The order of the branches is the order of preference: AdMob, Unity, AppLovin, AdColony. The
// first ready network is stored in current_rewardedAd_available, and ShowRewardedVideo shows that
// one, so this check has to run before the show. With no AdMob ad loaded but Unity ready, the
// AdMob check starts a new AdMob load, Unity is stored and the result is true.
bool AdsManager::CheckRewardedVideoIsAvailable() {
    debug_log("CheckRewardedVideoIsAvailable At Adsmanager");
    // Later networks are not asked once one is ready, so their checks' requests do not run.
    if (Check_Admob_RewardAd()) {
        current_rewardedAd_available = Ads_Network::Admob;
    } else if (Check_Unity_RewardAd()) {
        current_rewardedAd_available = Ads_Network::Unity;
    } else if (Check_ApplovinRewardedVideo()) {
        current_rewardedAd_available = Ads_Network::applovin;
    } else if (Check_RewardedVideo_Adcolony_Available()) {
        current_rewardedAd_available = Ads_Network::adcolony;
    } else {
        // Clears the choice of an earlier check; otherwise ShowRewardedVideo would still go to a
        // network that is no longer ready.
        current_rewardedAd_available = Ads_Network::none;
        return false;
    }
    return true;
}

// This is more than a query: when the network is enabled but no ad is loaded, it starts a new
// load, so that a later check can succeed.
bool AdsManager::Check_Admob_RewardAd() {
    if (!Enable_AdmobAdNetwork || !Enable_AdmobAdNetwork_RewardedVideo) {
        return false;
    }
    debug_log("Check_ShowAdmob_RewardAd At Adsmanager");
    if (admob_RewardAd && admob_RewardAd->is_loaded()) {
        return true;
    }
    Request_Admob_RewardAdVideo();
    return false;
}

// Unlike the AdMob and AdColony checks, a miss here starts no request; for Unity that is left to
// ShowUnity_RewardAd.
bool AdsManager::Check_Unity_RewardAd() {
    if (!Enable_UnityAdNetwork || !Enable_UnityAdNetwork_RewardedVideo) {
        return false;
    }
    debug_log("Check_Unity_RewardAd At Adsmanager");
    auto* unity = sdk<UnityAdsSdk>();
    return unity != nullptr && unity->is_ready(Unity_RewardVideo_PlacementId);
}

// Only asks the SDK, as the Unity check does. A missing SDK counts as not ready, and the reload
// after a miss comes from ShowApplovin_RewardedVideo.
bool AdsManager::Check_ApplovinRewardedVideo() {
    if (!Enable_ApplovinAdNetwork || !Enable_ApplovinAdNetwork_Rewardedvideo) {
        return false;
    }
    debug_log("Check_ApplovinRewardedVideo At Adsmanager");
    auto* applovin = sdk<AppLovinSdk>();
    return applovin != nullptr && applovin->is_rewarded_ad_ready(applovin_RewardedVideo_Id);
}

// AdColony has a single switch here, with no separate one for rewarded videos. The held ad counts
// only if it is usable and belongs to the rewarded zone configured now.
bool AdsManager::Check_RewardedVideo_Adcolony_Available() {
    if (!Enable_AdcolonyAdNetwork) {
        return false;
    }
    debug_log("Check Adcolony Rewarded Video Ad At Adsmanager");
    if (adcolony_usable(adcolony_RewardedVideo_Ad) &&
        adcolony_RewardedVideo_Ad->zone_id == Adcolony_RewardedVideo_ID) {
        return true;
    }
    // A spent ad is not available: it is forgotten and a new one asked for.
    forget_adcolony(adcolony_RewardedVideo_Ad);
    Request_RewardedAd_Adcolony();
    return false;
}

// Makes no check of its own but relies on the last CheckRewardedVideoIsAvailable. The stored
// choice is not cleared by the show; each network's show method tests readiness again.
void AdsManager::ShowRewardedVideo() {
    debug_log("ShowRewardedVideo At Adsmanager");
    dispatch_rewarded(current_rewardedAd_available);
}

// Goes straight to the given network, past the order of preference, and leaves the choice stored
// by the last check unchanged.
void AdsManager::ShowRewardedVideo_ForTesting(Ads_Network adNetwork) {
    dispatch_rewarded(adNetwork);
}

void AdsManager::dispatch_rewarded(Ads_Network network) {
    switch (network) {
        case Ads_Network::Admob:
            ShowAdmob_RewardAd();
            break;
        case Ads_Network::Unity:
            ShowUnity_RewardAd();
            break;
        case Ads_Network::adcolony:
            Show_RewardedVideo_Adcolony();
            break;
        case Ads_Network::applovin:
            ShowApplovin_RewardedVideo();
            break;
        // A failed check leaves none, and Chartboost has no rewarded show in this layer, so both
        // do nothing. Listing them instead of using a default lets the compiler warn when a new
        // network is not handled.
        case Ads_Network::none:
        case Ads_Network::chartboost:
            break;
    }
}

// Readiness is tested again because the ad may have changed since the check. A miss shows nothing
// and starts a load for next time.
void AdsManager::ShowAdmob_RewardAd() {
    if (!Enable_AdmobAdNetwork || !Enable_AdmobAdNetwork_RewardedVideo) {
        return;
    }
    debug_log("ShowAdmob_RewardAd At Adsmanager");
    if (admob_RewardAd && admob_RewardAd->is_loaded()) {
        // Noted before the show call, so the record is in place when the events of that show
        // arrive.
        note_shown(AdNetwork::kAdmob, AdFormat::kRewarded);
        admob_RewardAd->show();
        return;
    }
    Request_Admob_RewardAdVideo();
}

void AdsManager::ShowUnity_RewardAd() {
    if (!Enable_UnityAdNetwork || !Enable_UnityAdNetwork_RewardedVideo) {
        return;
    }
    debug_log("ShowUnity_RewardAd At Adsmanager");
    // A false result means that nothing was shown, and only then is a new load asked for.
    if (show_unity_placement(Unity_RewardVideo_PlacementId, AdFormat::kRewarded)) {
        return;
    }
    Request_Unity_RewardAd();
}

void AdsManager::ShowApplovin_RewardedVideo() {
    if (!Enable_ApplovinAdNetwork || !Enable_ApplovinAdNetwork_Rewardedvideo) {
        return;
    }
    debug_log("ShowAppLovin Rewarded Video At Adsmanager");
    auto* applovin = sdk<AppLovinSdk>();
    if (applovin != nullptr && applovin->is_rewarded_ad_ready(applovin_RewardedVideo_Id)) {
        note_shown(AdNetwork::kAppLovin, AdFormat::kRewarded);
        applovin->show_rewarded_ad(applovin_RewardedVideo_Id);
        return;
    }
    Request_Applovin_RewardedVideo();
}

void AdsManager::Show_RewardedVideo_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Show Adcolony Rewarded Video Ad");
    if (adcolony_usable(adcolony_RewardedVideo_Ad) &&
        adcolony_RewardedVideo_Ad->zone_id == Adcolony_RewardedVideo_ID) {
        // A copy of the reference, so the log line, the show and the forgetting all work on the
        // same ad even if the member changes in between.
        const AdColonyAd ad = adcolony_RewardedVideo_Ad;
        always_log("Show Adcolony Rewarded Video Ad zone id : " + ad->zone_id);
        if (auto* adcolony = sdk<AdColonySdk>()) {
            note_shown(AdNetwork::kAdColony, AdFormat::kRewarded);
            adcolony->show(ad);
        }
        forget_adcolony(ad);  // used up by its show
        return;
    }
    forget_adcolony(adcolony_RewardedVideo_Ad);
    Request_RewardedAd_Adcolony();
}

// Called once AdMob has started and again after each missed check or show. Without the SDK it
// returns before touching the held ad.
void AdsManager::Request_Admob_RewardAdVideo() {
    if (!Enable_AdmobAdNetwork || !Enable_AdmobAdNetwork_RewardedVideo) {
        return;
    }
    debug_log("Request_Admob_RewardAdVideo At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestRewardedId : admob_Rewarded_Id;
    // The new object replaces the held one before its load has finished, so is_loaded then speaks
    // of this latest request alone.
    admob_RewardAd = admob->create_rewarded_ad(unit);
    const AdmobRequest request = begin_admob_load(*admob_RewardAd, AdFormat::kRewarded, unit,
                                                  &AdmobEvent::RegisterAdmob_RewardAdEvent);
    // The load comes last: begin_admob_load first has to receive the function that registers the
    // ad's events and build the request.
    admob_RewardAd->load(request);
}

void AdsManager::Request_Unity_RewardAd() {
    if (!Enable_UnityAdNetwork || !Enable_UnityAdNetwork_RewardedVideo) {
        return;
    }
    debug_log("Request Unity_RewardAd At Adsmanager");
    load_unity_placement(Unity_RewardVideo_PlacementId, AdFormat::kRewarded);
}

void AdsManager::Request_Applovin_RewardedVideo() {
    if (!Enable_ApplovinAdNetwork || !Enable_ApplovinAdNetwork_Rewardedvideo) {
        return;
    }
    debug_log("InitApplovin RewardedVideo At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // Recorded before the load starts: the tracker measures a fill's latency from this moment,
        // and a record made after the fill would clear its ready flag again.
        mediation_.requested(AdNetwork::kAppLovin, AdFormat::kRewarded, applovin_RewardedVideo_Id, now());
        applovin->load_rewarded_ad(applovin_RewardedVideo_Id);
    }
}

void AdsManager::Request_RewardedAd_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Rewarded Video Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        AdColonyAdOptions options;
        // Both popups are off, so the SDK puts no dialog of its own before or after the video.
        options.show_pre_popup = false;
        options.show_post_popup = false;
        mediation_.requested(AdNetwork::kAdColony, AdFormat::kRewarded, Adcolony_RewardedVideo_ID, now());
        // The rewarded zone goes through the interstitial call too; the zone id is what tells the
        // two kinds apart, which is why the check and the show compare it.
        adcolony->request_interstitial(Adcolony_RewardedVideo_ID, options);
    }
}

}  // namespace convoy
