#include "ads/listeners/adcolony_callback_events.h"

#include <utility>

#include "ads/mediation/ads_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

using listener_detail::flag_text;
using listener_detail::guarded;

namespace {
// Passed to the guard together with the callback's name, to identify where a failure came from.
constexpr const char* kListener = "AdcolonyCallbackEvents";
}  // namespace

// Numbers go through std::to_string and flags through flag_text. A zone z1 of type 1 with a reward
// of 10 coins starts as "z1 (type 1, enabled " and ends as ", reward 10 coins)".
std::string adcolony_zone_summary(const AdColonyZone& zone) {
    return zone.identifier + " (type " + std::to_string(zone.type) + ", enabled " + flag_text(zone.enabled) +
           ", rewarded " + flag_text(zone.rewarded) + ", views per reward " +
           std::to_string(zone.views_per_reward) + ", views until reward " +
           std::to_string(zone.views_until_reward) + ", reward " + std::to_string(zone.reward_amount) + " " +
           zone.reward_name + ")";
}

void AdcolonyCallbackEvents::on_enable() {
    auto* sdk = engine().services().find<AdColonySdk>();
    if (sdk == nullptr || bindings_.bound()) {
        return;
    }
    AdColonyCallbacks& cb = sdk->callbacks();
    DebugLog& log = engine().log();
    // One handler per callback, in the network's order, each behind a guard so that nothing
    // a handler throws reaches the SDK.
    auto forward = [this, &log](const char* name, auto member) {
        return [this, &log, name, member](const auto&... args) {
            guarded(log, kListener, name, [&] { (this->*member)(args...); });
        };
    };
    using Self = AdcolonyCallbackEvents;
    bindings_.bind(cb.on_configuration_completed,
                   forward("OnConfigurationCompleted", &Self::OnConfigurationCompleted));
    bindings_.bind(cb.on_request_interstitial,
                   forward("OnRequestInterstitial", &Self::OnRequestInterstitial));
    bindings_.bind(
        cb.on_request_interstitial_failed_with_zone,
        forward("OnRequestInterstitialFailedWithZone", &Self::OnRequestInterstitialFailedWithZone));
    bindings_.bind(cb.on_opened, forward("OnOpened", &Self::OnOpened));
    bindings_.bind(cb.on_closed, forward("OnClosed", &Self::OnClosed));
    bindings_.bind(cb.on_expiring, forward("OnExpiring", &Self::OnExpiring));
    bindings_.bind(cb.on_iap_opportunity, forward("OnIAPOpportunity", &Self::OnIAPOpportunity));
    bindings_.bind(cb.on_reward_granted, forward("OnRewardGranted", &Self::OnRewardGranted));
    bindings_.bind(cb.on_custom_message_received,
                   forward("OnCustomMessageReceived", &Self::OnCustomMessageReceived));
    bindings_.bind(cb.on_ad_view_opened, forward("OnAdViewOpened", &Self::OnAdViewOpened));
    bindings_.bind(cb.on_ad_view_loaded, forward("OnAdViewLoaded", &Self::OnAdViewLoaded));
    bindings_.bind(cb.on_ad_view_failed_to_load,
                   forward("OnAdViewFailedToLoad", &Self::OnAdViewFailedToLoad));
    bindings_.bind(cb.on_ad_view_closed, forward("OnAdViewClosed", &Self::OnAdViewClosed));
    bindings_.bind(cb.on_ad_view_clicked, forward("OnAdViewClicked", &Self::OnAdViewClicked));
    bindings_.bind(cb.on_ad_view_left_application,
                   forward("OnAdViewLeftApplication", &Self::OnAdViewLeftApplication));
}

void AdcolonyCallbackEvents::on_disable() {
    bindings_.unbind_all();
}

void AdcolonyCallbackEvents::write(const std::string& line) const {
    engine().log().write(line);
}

void AdcolonyCallbackEvents::OnConfigurationCompleted(const std::vector<AdColonyZone>& zones) {
    write("AdColony.Ads.OnConfigurationCompleted called");
    // A configuration without zones starts no requests, because there would be nothing to fill
    // them.
    if (zones.empty()) {
        return;
    }
    for (const auto& zone : zones) {
        write("Configuration is successfull : " + adcolony_zone_summary(zone));
    }
    // The requests are made once per completed configuration, not once per zone: three zones give
    // three summary lines but still one banner, one interstitial and one rewarded request.
    if (AdsManager* ads = AdsManager::instance()) {
        ads->Request_BannerAd_Adcolony();
        ads->Request_Interstitial_Adcolony();
        ads->Request_RewardedAd_Adcolony();
    }
}

void AdcolonyCallbackEvents::OnRequestInterstitial(const AdColonyAd& ad) {
    // The handle may be empty, and the lines below read through it, so this test has to come
    // first.
    if (!ad) {
        return;
    }
    write("AdColony.Ads.OnRequestInterstitial called for Id : " + ad->id);
    write("AdColony.Ads.OnRequestInterstitial called for ZoneId : " + ad->zone_id);
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    // The two tests are independent: with one zone for both formats the ad is stored as both.
    if (ad->zone_id == ads->Adcolony_Interstitial_ID) {
        // A later fill for the same zone replaces the ad stored here.
        ads->adcolony_Interstitial_Ad = ad;
    }
    if (ad->zone_id == ads->Adcolony_RewardedVideo_ID) {
        ads->adcolony_RewardedVideo_Ad = ad;
    }
}

// Only logs: the stored ads stay as they are, and no new request is started from here.
void AdcolonyCallbackEvents::OnRequestInterstitialFailedWithZone(const std::string& zoneId) {
    write("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: " + zoneId);
}

void AdcolonyCallbackEvents::OnOpened(const AdColonyAd& ad) {
    if (!ad) {
        return;
    }
    write("AdColony.Ads.OnOpened called for Id : " + ad->id);
    write("AdColony.Ads.OnOpened called for ZoneId : " + ad->zone_id);
}

void AdcolonyCallbackEvents::OnClosed(const AdColonyAd& ad) {
    if (!ad) {
        return;
    }
    write("AdColony.Ads.OnClosed called, expired: " + ad->zone_id);
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    // As with a fill, the two tests are independent: if both formats use one zone id, closing its
    // ad requests an interstitial and a rewarded ad.
    if (ad->zone_id == ads->Adcolony_Interstitial_ID) {
        ads->Request_Interstitial_Adcolony();
    }
    if (ad->zone_id == ads->Adcolony_RewardedVideo_ID) {
        ads->Request_RewardedAd_Adcolony();
    }
}

void AdcolonyCallbackEvents::OnExpiring(const AdColonyAd& ad) {
    if (!ad) {
        return;
    }
    write("AdColony.Ads.OnExpiring called : " + ad->id);
    AdsManager* ads = AdsManager::instance();
    if (ads == nullptr) {
        return;
    }
    if (ad->zone_id == ads->Adcolony_Interstitial_ID) {
        // Cleared before the new request, so that an ad stored while the request is being made is
        // not wiped afterwards.
        ads->adcolony_Interstitial_Ad = nullptr;
        ads->Request_Interstitial_Adcolony();
    }
    // An expiring ad cannot be shown: it is no longer offered as the rewarded video either.
    if (ad->zone_id == ads->Adcolony_RewardedVideo_ID) {
        // The zone id alone is not enough here: a newer ad of the same zone may already be stored,
        // and it must survive the expiry of an older one.
        if (ads->adcolony_RewardedVideo_Ad == ad) {
            ads->adcolony_RewardedVideo_Ad = nullptr;
        }
        ads->Request_RewardedAd_Adcolony();
    }
}

void AdcolonyCallbackEvents::OnIAPOpportunity(const AdColonyAd& /*ad*/, const std::string& /*iapProductId*/,
                                              int /*engagement*/) {
    write("AdColony.Ads.OnIAPOpportunity called");
}

void AdcolonyCallbackEvents::OnRewardGranted(const std::string& zoneId, bool success, const std::string& name,
                                             int amount) {
    write("AdColony.Ads.OnRewardGranted called\n\tzoneId: " + zoneId + "\n\tsuccess: " + flag_text(success) +
          "\n\tname: " + name + "\n\tamount: " + std::to_string(amount));
    // Neither the zone, the success flag nor the amount matters: every grant pays once.
    if (AdsManager::RewardedVideoComplete.has_subscribers()) {
        listener_detail::trace(AdsManager::instance(), engine().log(),
                               "Adcolony Rewarded Video Ad complete event called");
        AdsManager::RewardedVideoComplete.invoke();
    }
}

void AdcolonyCallbackEvents::OnCustomMessageReceived(const std::string& type, const std::string& message) {
    write("AdColony.Ads.OnCustomMessageReceived called\n\ttype: " + type + "\n\tmessage: " + message);
}

void AdcolonyCallbackEvents::OnAdViewOpened(const AdColonyView& adView) {
    // An empty view handle is logged with an empty id instead of being dereferenced.
    write("AdColony.OnAdViewOpened banner called : " + (adView ? adView->id : std::string()));
}

void AdcolonyCallbackEvents::OnAdViewLoaded(const AdColonyView& adView) {
    write("AdColony.OnAdViewLoaded called");
    AdsManager* ads = AdsManager::instance();
    // The test follows the log line, so the callback is recorded even when there is no ad layer or
    // no view to store.
    if (ads == nullptr || !adView) {
        return;
    }
    ads->AdcolonyBannerLoaded = true;
    // Must be set before HideAdView runs, because that method takes the view from this field and
    // not from an argument.
    ads->adcolony_Banner_adView = adView;
    // At once rather than after a wait in game time, which stands still under a paused
    // game and would leave the view on screen.
    HideAdView();
}

// Only logs; AdcolonyBannerLoaded keeps the value it had before.
void AdcolonyCallbackEvents::OnAdViewFailedToLoad(const AdColonyView& adView) {
    write("AdColony.OnAdViewFailedToLoad called with Zone id:" + (adView ? adView->zone_id : std::string()));
}

void AdcolonyCallbackEvents::OnAdViewClosed(const AdColonyView& /*adView*/) {
    write("AdColony.OnAdViewClosed called");
}

void AdcolonyCallbackEvents::OnAdViewClicked(const AdColonyView& /*adView*/) {
    write("AdColony.OnAdViewClicked called");
}

void AdcolonyCallbackEvents::OnAdViewLeftApplication(const AdColonyView& /*adView*/) {
    write("AdColony.OnAdViewLeftApplication called");
}

void AdcolonyCallbackEvents::HideAdView() {
    // This guard sits inside the one around OnAdViewLoaded, so a failure while hiding is caught
    // under its own name and the load handler still finishes normally.
    guarded(engine().log(), kListener, "HideAdView", [this] {
        AdsManager* ads = AdsManager::instance();
        auto* sdk = engine().services().find<AdColonySdk>();
        // Does nothing unless the ad layer, the SDK service and a stored banner view are all
        // present.
        if (ads != nullptr && sdk != nullptr && ads->adcolony_Banner_adView) {
            sdk->hide_ad_view(ads->adcolony_Banner_adView);
        }
    });
}

}  // namespace convoy
