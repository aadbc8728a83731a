// Mediation upkeep: the ad layer watches every network's outcomes (fills, failures, shows,
// closes, rewards, expiries) into its tracker and the ad journal, drops and reloads expired
// ads, and tries a failed load again after a capped exponential delay in real time, as the
// networks' own mediation SDKs recommend.

#include <utility>

#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_internal.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/chartboost_sdk.h"

namespace convoy {

namespace {

template <typename Event, typename Handler>
Connection observe(Event& event, Handler handler) {
    return event.bind(std::move(handler));
}

}  // namespace

double AdsManager::now() const {
    return engine().time().real_time();
}

bool AdsManager::adcolony_usable(const AdColonyAd& ad) {
    return ad && !ad->shown && !ad->expired && !ad->destroyed;
}

void AdsManager::forget_adcolony(const AdColonyAd& ad) {
    if (!ad) {
        return;
    }
    if (adcolony_Interstitial_Ad == ad) {
        adcolony_Interstitial_Ad = nullptr;
    }
    if (adcolony_RewardedVideo_Ad == ad) {
        adcolony_RewardedVideo_Ad = nullptr;
    }
}

std::vector<AdFormat> AdsManager::adcolony_formats(const std::string& zone) const {
    std::vector<AdFormat> out;
    if (zone == Adcolony_Interstitial_ID) {
        out.push_back(AdFormat::kInterstitial);
    }
    if (zone == Adcolony_RewardedVideo_ID) {
        out.push_back(AdFormat::kRewarded);
    }
    if (out.empty() && zone == Adcolony_Banner_ID) {
        out.push_back(AdFormat::kBanner);
    }
    return out;
}

void AdsManager::note_shown(AdNetwork network, AdFormat format) {
    mediation_.shown(network, format, now());
    if (in_break_ && format == AdFormat::kInterstitial && !break_shown_) {
        break_shown_ = network_key(network);
    }
}

bool AdsManager::load_failed(AdNetwork network, AdFormat format) const {
    const FormatStatus& s = mediation_.status(network, format);
    return s.failed && !s.loading;
}

void AdsManager::keep_tracking(Connection connection) {
    // A connection whose ad object is gone has nothing left to unbind.
    std::erase_if(tracking_, [](const Connection& c) { return !c.connected(); });
    tracking_.push_back(std::move(connection));
}

void AdsManager::track_admob(AdmobAd& ad, AdFormat format) {
    // Bound before the listener's handlers, so the tracker sees an outcome before a
    // listener's reload replaces the object. An object replaced by a newer request stays
    // watched until it is gone: a late outcome of it is still recorded.
    Ref<AdsManager> self(this);
    auto on_self = [self](auto body) {
        return [self, body](auto&&... args) {
            if (AdsManager* ads = self.get()) {
                body(*ads, args...);
            }
        };
    };
    keep_tracking(ad.on_loaded.bind(
        on_self([format](AdsManager& a) { a.mediation_.filled(AdNetwork::kAdmob, format, a.now()); })));
    keep_tracking(ad.on_failed_to_load.bind(on_self([format](AdsManager& a, const std::string& message) {
        a.mediation_.failed(AdNetwork::kAdmob, format, message, a.now());
    })));
    if (!full_screen(format)) {
        return;
    }
    keep_tracking(ad.on_closed.bind(
        on_self([format](AdsManager& a) { a.mediation_.closed(AdNetwork::kAdmob, format, a.now()); })));
    if (format == AdFormat::kRewarded) {
        auto& rewarded = static_cast<AdmobRewardedAd&>(ad);
        keep_tracking(rewarded.on_failed_to_show.bind(on_self([](AdsManager& a, const std::string&) {
            a.mediation_.closed(AdNetwork::kAdmob, AdFormat::kRewarded, a.now());
        })));
        keep_tracking(rewarded.on_user_earned_reward.bind(on_self(
            [](AdsManager& a, const AdmobReward&) { a.mediation_.rewarded(AdNetwork::kAdmob, a.now()); })));
    }
}

UnityAdsLoadReceiver AdsManager::tracked(AdFormat format, UnityAdsLoadReceiver inner) {
    Ref<AdsManager> self(this);
    UnityAdsLoadReceiver outer;
    outer.on_ad_loaded = [self, format, inner](const std::string& placement) {
        if (AdsManager* ads = self.get()) {
            ads->mediation_.filled(AdNetwork::kUnity, format, ads->now());
        }
        if (inner.on_ad_loaded) {
            inner.on_ad_loaded(placement);
        }
    };
    outer.on_failed_to_load = [self, format, inner](const std::string& placement, UnityAdsLoadError error,
                                                    const std::string& message) {
        if (AdsManager* ads = self.get()) {
            ads->mediation_.failed(AdNetwork::kUnity, format, std::string(to_string(error)) + ": " + message,
                                   ads->now());
        }
        if (inner.on_failed_to_load) {
            inner.on_failed_to_load(placement, error, message);
        }
    };
    return outer;
}

UnityAdsShowReceiver AdsManager::tracked(AdFormat format, UnityAdsShowReceiver inner) {
    Ref<AdsManager> self(this);
    UnityAdsShowReceiver outer = inner;
    outer.on_show_failure = [self, format, inner](const std::string& placement, UnityAdsShowError error,
                                                  const std::string& message) {
        if (AdsManager* ads = self.get()) {
            ads->mediation_.closed(AdNetwork::kUnity, format, ads->now());
        }
        if (inner.on_show_failure) {
            inner.on_show_failure(placement, error, message);
        }
    };
    outer.on_show_complete = [self, format, inner](const std::string& placement,
                                                   UnityAdsShowCompletionState state) {
        if (AdsManager* ads = self.get()) {
            if (format == AdFormat::kRewarded && state == UnityAdsShowCompletionState::kCompleted) {
                ads->mediation_.rewarded(AdNetwork::kUnity, ads->now());
            }
            ads->mediation_.closed(AdNetwork::kUnity, format, ads->now());
        }
        if (inner.on_show_complete) {
            inner.on_show_complete(placement, state);
        }
    };
    return outer;
}

void AdsManager::observe_networks() {
    if (Instance.get() != this || !observers_.empty()) {
        return;
    }
    Ref<AdsManager> self(this);
    // Each handler reaches the ad layer through its handle: the SDK may call after it is gone.
    auto on_self = [self](auto body) {
        return [self, body](auto&&... args) {
            if (AdsManager* ads = self.get()) {
                body(*ads, args...);
            }
        };
    };
    if (auto* applovin = sdk<AppLovinSdk>()) {
        MaxCallbacks& cb = applovin->callbacks();
        auto loaded = [&](auto& event, AdFormat format) {
            observers_.push_back(observe(event, on_self([format](AdsManager& a, auto&&...) {
                                             a.mediation_.filled(AdNetwork::kAppLovin, format, a.now());
                                         })));
        };
        auto failed = [&](auto& event, AdFormat format) {
            observers_.push_back(
                observe(event, on_self([format](AdsManager& a, const std::string&, const MaxErrorInfo& e) {
                            a.mediation_.failed(AdNetwork::kAppLovin, format, e.message, a.now());
                        })));
        };
        auto closed = [&](auto& event, AdFormat format) {
            observers_.push_back(observe(event, on_self([format](AdsManager& a, auto&&...) {
                                             a.mediation_.closed(AdNetwork::kAppLovin, format, a.now());
                                         })));
        };
        observers_.push_back(observe(cb.on_sdk_initialized, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.started(AdNetwork::kAppLovin, true, a.now());
                                     })));
        loaded(cb.on_banner_loaded, AdFormat::kBanner);
        failed(cb.on_banner_load_failed, AdFormat::kBanner);
        loaded(cb.on_mrec_loaded, AdFormat::kMrec);
        failed(cb.on_mrec_load_failed, AdFormat::kMrec);
        loaded(cb.on_interstitial_loaded, AdFormat::kInterstitial);
        failed(cb.on_interstitial_load_failed, AdFormat::kInterstitial);
        closed(cb.on_interstitial_hidden, AdFormat::kInterstitial);
        closed(cb.on_interstitial_display_failed, AdFormat::kInterstitial);
        loaded(cb.on_rewarded_loaded, AdFormat::kRewarded);
        failed(cb.on_rewarded_load_failed, AdFormat::kRewarded);
        closed(cb.on_rewarded_hidden, AdFormat::kRewarded);
        closed(cb.on_rewarded_display_failed, AdFormat::kRewarded);
        observers_.push_back(observe(cb.on_rewarded_received_reward, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.rewarded(AdNetwork::kAppLovin, a.now());
                                     })));
    }
    if (auto* chartboost = sdk<ChartboostSdk>()) {
        ChartboostDelegates& d = chartboost->delegates();
        observers_.push_back(observe(d.did_initialize, on_self([](AdsManager& a, bool ok) {
                                         a.mediation_.started(AdNetwork::kChartboost, ok, a.now());
                                     })));
        observers_.push_back(observe(d.did_cache_interstitial, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.filled(AdNetwork::kChartboost, AdFormat::kInterstitial,
                                                             a.now());
                                     })));
        observers_.push_back(
            observe(d.did_fail_to_load_interstitial,
                    on_self([](AdsManager& a, const std::string&, ChartboostImpressionError error) {
                        a.mediation_.failed(AdNetwork::kChartboost, AdFormat::kInterstitial, to_string(error),
                                            a.now());
                    })));
        observers_.push_back(observe(d.did_dismiss_interstitial, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.closed(AdNetwork::kChartboost, AdFormat::kInterstitial,
                                                             a.now());
                                     })));
    }
    if (auto* adcolony = sdk<AdColonySdk>()) {
        AdColonyCallbacks& cb = adcolony->callbacks();
        observers_.push_back(observe(cb.on_configuration_completed, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.started(AdNetwork::kAdColony, true, a.now());
                                     })));
        observers_.push_back(
            observe(cb.on_request_interstitial, on_self([](AdsManager& a, const AdColonyAd& ad) {
                        for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                            a.mediation_.filled(AdNetwork::kAdColony, f, a.now());
                        }
                    })));
        observers_.push_back(observe(cb.on_request_interstitial_failed_with_zone,
                                     on_self([](AdsManager& a, const std::string& zone) {
                                         for (AdFormat f : a.adcolony_formats(zone)) {
                                             a.mediation_.failed(AdNetwork::kAdColony, f, "No fill", a.now());
                                         }
                                     })));
        observers_.push_back(observe(cb.on_closed, on_self([](AdsManager& a, const AdColonyAd& ad) {
                                         for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                                             a.mediation_.closed(AdNetwork::kAdColony, f, a.now());
                                         }
                                     })));
        observers_.push_back(observe(cb.on_expiring, on_self([](AdsManager& a, const AdColonyAd& ad) {
                                         a.forget_adcolony(ad);
                                         for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                                             a.mediation_.expired(AdNetwork::kAdColony, f, a.now());
                                             // The listener asks for the next one; without one, the layer
                                             // does.
                                             if (!a.mediation_.status(AdNetwork::kAdColony, f).loading) {
                                                 a.request_format(AdNetwork::kAdColony, f);
                                             }
                                         }
                                     })));
        observers_.push_back(observe(cb.on_reward_granted, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.rewarded(AdNetwork::kAdColony, a.now());
                                     })));
        observers_.push_back(observe(cb.on_ad_view_loaded, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.filled(AdNetwork::kAdColony, AdFormat::kBanner,
                                                             a.now());
                                     })));
        observers_.push_back(observe(cb.on_ad_view_failed_to_load, on_self([](AdsManager& a, auto&&...) {
                                         a.mediation_.failed(AdNetwork::kAdColony, AdFormat::kBanner,
                                                             "No fill", a.now());
                                     })));
    }
}

void AdsManager::stop_observing() {
    observers_.clear();
}

bool AdsManager::network_ready(AdNetwork network, AdFormat format) const {
    const bool interstitial = format == AdFormat::kInterstitial;
    switch (network) {
        case AdNetwork::kAdmob:
            return interstitial ? admob_Interstitial && admob_Interstitial->is_loaded()
                                : admob_RewardAd && admob_RewardAd->is_loaded();
        case AdNetwork::kUnity: {
            const auto* unity = sdk<UnityAdsSdk>();
            return unity != nullptr &&
                   unity->is_ready(interstitial ? Unity_Video_PlacementId : Unity_RewardVideo_PlacementId);
        }
        case AdNetwork::kAppLovin: {
            const auto* applovin = sdk<AppLovinSdk>();
            return applovin != nullptr &&
                   (interstitial ? applovin->is_interstitial_ready(applovin_Interstitial_Id)
                                 : applovin->is_rewarded_ad_ready(applovin_RewardedVideo_Id));
        }
        case AdNetwork::kChartboost: {
            const auto* chartboost = sdk<ChartboostSdk>();
            return chartboost != nullptr && chartboost->has_interstitial(kChartboostDefaultLocation);
        }
        case AdNetwork::kAdColony:
            return adcolony_usable(interstitial ? adcolony_Interstitial_Ad : adcolony_RewardedVideo_Ad);
    }
    return false;
}

bool AdsManager::network_expired(AdNetwork network, AdFormat format) const {
    const bool interstitial = format == AdFormat::kInterstitial;
    switch (network) {
        case AdNetwork::kAdmob:
            return interstitial ? admob_Interstitial && admob_Interstitial->expired()
                                : admob_RewardAd && admob_RewardAd->expired();
        case AdNetwork::kUnity: {
            const auto* unity = sdk<UnityAdsSdk>();
            return unity != nullptr &&
                   unity->is_expired(interstitial ? Unity_Video_PlacementId : Unity_RewardVideo_PlacementId);
        }
        case AdNetwork::kAppLovin: {
            const auto* applovin = sdk<AppLovinSdk>();
            return applovin != nullptr &&
                   applovin->is_expired(interstitial ? MaxFormat::kInterstitial : MaxFormat::kRewarded,
                                        interstitial ? applovin_Interstitial_Id : applovin_RewardedVideo_Id);
        }
        case AdNetwork::kChartboost: {
            const auto* chartboost = sdk<ChartboostSdk>();
            return chartboost != nullptr && chartboost->is_expired(kChartboostDefaultLocation);
        }
        case AdNetwork::kAdColony: {
            const AdColonyAd& ad = interstitial ? adcolony_Interstitial_Ad : adcolony_RewardedVideo_Ad;
            return ad && ad->expired;
        }
    }
    return false;
}

std::vector<std::string> AdsManager::ready_interstitials() const {
    const bool on[] = {Enable_AdmobAdNetwork, Enable_UnityAdNetwork, Enable_ApplovinAdNetwork,
                       Enable_ChartboostAdNetwork, Enable_AdcolonyAdNetwork};
    std::vector<std::string> out;
    for (AdNetwork network : kAdNetworks) {
        if (on[static_cast<int>(network)] && network_ready(network, AdFormat::kInterstitial)) {
            out.emplace_back(network_key(network));
        }
    }
    return out;
}

void AdsManager::cache_chartboost_interstitial() {
    auto* chartboost = sdk<ChartboostSdk>();
    if (chartboost == nullptr) {
        return;
    }
    // The network keeps one interstitial per location: a cache while one is there or on its
    // way starts nothing.
    const bool starts = !chartboost->has_interstitial(kChartboostDefaultLocation) &&
                        !chartboost->is_caching(kChartboostDefaultLocation);
    chartboost->cache_interstitial(kChartboostDefaultLocation);
    if (starts) {
        mediation_.requested(AdNetwork::kChartboost, AdFormat::kInterstitial, kChartboostDefaultLocation,
                             now());
    }
}

void AdsManager::request_format(AdNetwork network, AdFormat format) {
    switch (network) {
        case AdNetwork::kAdmob:
            switch (format) {
                case AdFormat::kBanner:
                    RequestBanner_Admob();
                    break;
                case AdFormat::kMrec:
                    Request_MediumRectBanner_Admob();
                    break;
                case AdFormat::kInterstitial:
                    RequestInterstitial_Admob();
                    break;
                case AdFormat::kRewarded:
                    Request_Admob_RewardAdVideo();
                    break;
                case AdFormat::kNative:
                    RequestNativeAd();
                    break;
            }
            break;
        case AdNetwork::kUnity:
            format == AdFormat::kBanner         ? Request_UnityBannerAd()
            : format == AdFormat::kInterstitial ? Request_UnityAd()
                                                : Request_Unity_RewardAd();
            break;
        case AdNetwork::kAppLovin:
            switch (format) {
                case AdFormat::kBanner:
                    Initialize_Banner_Applovin();
                    break;
                case AdFormat::kMrec:
                    InitializeMRecAds_Applovin();
                    break;
                case AdFormat::kInterstitial:
                    Request_AppLovin_Interstitial();
                    break;
                default:
                    Request_Applovin_RewardedVideo();
                    break;
            }
            break;
        case AdNetwork::kChartboost:
            if (Enable_ChartboostAdNetwork) {
                cache_chartboost_interstitial();
            }
            break;
        case AdNetwork::kAdColony:
            format == AdFormat::kBanner         ? Request_BannerAd_Adcolony()
            : format == AdFormat::kInterstitial ? Request_Interstitial_Adcolony()
                                                : Request_RewardedAd_Adcolony();
            break;
    }
}

void AdsManager::upkeep() {
    if (Instance.get() != this) {
        return;
    }
    const double t = now();
    // An ad its network has dropped before it was shown (expired) is forgotten and reloaded.
    for (AdNetwork network : kAdNetworks) {
        for (AdFormat format : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
            const FormatStatus& s = mediation_.status(network, format);
            if (serves(network, format) && s.ready && !s.loading && network_expired(network, format)) {
                mediation_.expired(network, format, t);
                if (network == AdNetwork::kAdColony) {
                    forget_adcolony(format == AdFormat::kInterstitial ? adcolony_Interstitial_Ad
                                                                      : adcolony_RewardedVideo_Ad);
                }
                request_format(network, format);
            }
        }
    }
    // Chartboost caches by itself after a dismissal (its automatic caching).
    if (const auto* chartboost = sdk<ChartboostSdk>();
        chartboost != nullptr && chartboost->is_caching(kChartboostDefaultLocation) &&
        !mediation_.status(AdNetwork::kChartboost, AdFormat::kInterstitial).loading) {
        mediation_.requested(AdNetwork::kChartboost, AdFormat::kInterstitial, kChartboostDefaultLocation, t);
    }
    for (const auto& [network, format] : mediation_.take_due_retries(t)) {
        request_format(network, format);
        // A request that its switches (or a missing SDK) turned away is tried again later.
        mediation_.retry_later(network, format, t);
    }
}

}  // namespace convoy
