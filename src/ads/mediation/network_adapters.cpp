// One adapter per network: its requests, its readiness and expiry of full-screen ads, and
// the tracking of its network-wide callbacks.

#include <utility>

#include "ads/mediation/ads_internal.h"
#include "ads/mediation/network_adapter.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/core/connection.h"

namespace convoy {

namespace {

// Splits the full-screen formats in two for the adapters below: kInterstitial on one side, every
// other format on the rewarded side. In a readiness or expiry query, "not an interstitial"
// therefore means the rewarded video, as NetworkAdapter::ready() lays down.
[[nodiscard]] bool interstitial(AdFormat format) {
    return format == AdFormat::kInterstitial;
}

}  // namespace

// Overrides only the requests and the two full-screen queries. observe(), forget() and upkeep()
// stay the base class's empty ones, so AdMob outcomes do not reach the tracker through this class.
class AdmobAdapter final : public NetworkAdapter {
public:
    [[nodiscard]] AdNetwork network() const override { return AdNetwork::kAdmob; }
    [[nodiscard]] bool enabled(const AdsManager& ads) const override { return ads.Enable_AdmobAdNetwork; }
    // Each of the five formats has its own operation on the ad layer. The switch has no default,
    // so a format added to AdFormat would start no load here until it gets its own case.
    void request(AdsManager& ads, AdFormat format) const override {
        switch (format) {
            case AdFormat::kBanner:
                ads.RequestBanner_Admob();
                break;
            case AdFormat::kMrec:
                ads.Request_MediumRectBanner_Admob();
                break;
            case AdFormat::kInterstitial:
                ads.RequestInterstitial_Admob();
                break;
            case AdFormat::kRewarded:
                ads.Request_Admob_RewardAdVideo();
                break;
            case AdFormat::kNative:
                ads.RequestNativeAd();
                break;
        }
    }
    // The AdsManager argument goes unused because the ad objects are static members. No stored
    // object counts as not ready.
    [[nodiscard]] bool ready(const AdsManager& /*ads*/, AdFormat format) const override {
        const AdmobAd* ad = stored(format);
        return ad && ad->is_loaded();
    }
    // False also when no ad is stored, so ready() and expired() can both be false: nothing was
    // requested, or a load is still running.
    [[nodiscard]] bool expired(const AdsManager& /*ads*/, AdFormat format) const override {
        const AdmobAd* ad = stored(format);
        return ad && ad->expired();
    }

private:
    // The class-wide AdMob objects of the ad layer (a new request replaces them).
    [[nodiscard]] static const AdmobAd* stored(AdFormat format) {
        // The cast gives both arms of the conditional one type. The rewarded pointer on the other
        // arm then converts to const AdmobAd* by itself.
        return interstitial(format) ? static_cast<const AdmobAd*>(AdsManager::admob_Interstitial.get())
                                    : AdsManager::admob_RewardAd.get();
    }
};

class UnityAdsAdapter final : public NetworkAdapter {
public:
    [[nodiscard]] AdNetwork network() const override { return AdNetwork::kUnity; }
    [[nodiscard]] bool enabled(const AdsManager& ads) const override { return ads.Enable_UnityAdNetwork; }
    void request(AdsManager& ads, AdFormat format) const override {
        format == AdFormat::kBanner ? ads.Request_UnityBannerAd()
        : interstitial(format)      ? ads.Request_UnityAd()
                                    : ads.Request_Unity_RewardAd();
    }
    // A missing SDK means "not ready" and, in expired(), "not expired". The null test has to stay
    // on the left of && because it guards the call on the pointer.
    [[nodiscard]] bool ready(const AdsManager& ads, AdFormat format) const override {
        const auto* unity = ads.sdk<UnityAdsSdk>();
        return unity != nullptr && unity->is_ready(placement(ads, format));
    }
    [[nodiscard]] bool expired(const AdsManager& ads, AdFormat format) const override {
        const auto* unity = ads.sdk<UnityAdsSdk>();
        return unity != nullptr && unity->is_expired(placement(ads, format));
    }

private:
    // ready() and expired() both pick their id here, so the two questions are always about the
    // same placement. The id is read from the ad layer at each call, so a changed setting counts
    // from the next query.
    [[nodiscard]] static const std::string& placement(const AdsManager& ads, AdFormat format) {
        return interstitial(format) ? ads.Unity_Video_PlacementId : ads.Unity_RewardVideo_PlacementId;
    }
};

class AppLovinAdapter final : public NetworkAdapter {
public:
    [[nodiscard]] AdNetwork network() const override { return AdNetwork::kAppLovin; }
    [[nodiscard]] bool enabled(const AdsManager& ads) const override { return ads.Enable_ApplovinAdNetwork; }
    void request(AdsManager& ads, AdFormat format) const override {
        switch (format) {
            case AdFormat::kBanner:
                ads.Initialize_Banner_Applovin();
                break;
            case AdFormat::kMrec:
                ads.InitializeMRecAds_Applovin();
                break;
            case AdFormat::kInterstitial:
                ads.Request_AppLovin_Interstitial();
                break;
            default:
                ads.Request_Applovin_RewardedVideo();
                break;
        }
    }
    // Readiness is asked per ad unit, and the method called has to match the id passed: the
    // interstitial method with the interstitial id, the rewarded method with the rewarded id.
    [[nodiscard]] bool ready(const AdsManager& ads, AdFormat format) const override {
        const auto* applovin = ads.sdk<AppLovinSdk>();
        return applovin != nullptr &&
               (interstitial(format) ? applovin->is_interstitial_ready(ads.applovin_Interstitial_Id)
                                     : applovin->is_rewarded_ad_ready(ads.applovin_RewardedVideo_Id));
    }
    [[nodiscard]] bool expired(const AdsManager& ads, AdFormat format) const override {
        const auto* applovin = ads.sdk<AppLovinSdk>();
        // One flag picks both the format and the unit id, which keeps the pair consistent. For
        // kInterstitial the call gets MaxFormat::kInterstitial with applovin_Interstitial_Id; for
        // any other format it gets kRewarded with applovin_RewardedVideo_Id.
        const bool i = interstitial(format);
        return applovin != nullptr &&
               applovin->is_expired(i ? MaxFormat::kInterstitial : MaxFormat::kRewarded,
                                    i ? ads.applovin_Interstitial_Id : ads.applovin_RewardedVideo_Id);
    }
    // Turns the SDK's events into tracker calls. Each binding is appended to `out`, which hands
    // its Connection to the caller. Without the SDK nothing is bound and `out` stays as it was.
    void observe(AdsManager& ads, std::vector<Connection>& out) const override {
        auto* applovin = ads.sdk<AppLovinSdk>();
        if (applovin == nullptr) {
            return;
        }
        // on_self wraps a handler so that it receives the AdsManager as its first argument,
        // followed by the event's own arguments. The handlers below therefore capture no manager
        // themselves.
        auto on_self = ads_internal::on_layer(ads);
        MaxCallbacks& cb = applovin->callbacks();
        // The outer lambda captures by reference because it runs only inside observe(). The inner
        // one is kept by the event and runs after observe() has returned, so it must capture
        // `format` by value. `auto&&...` takes whatever arguments the event carries, which lets
        // one helper serve events with different signatures.
        auto loaded = [&](auto& event, AdFormat format) {
            out.push_back(event.bind(on_self([format](AdsManager& a, auto&&...) {
                a.mediation_.filled(AdNetwork::kAppLovin, format, a.now());
            })));
        };
        // Spells out its parameters, unlike the other two helpers, because it needs the error:
        // e.message becomes the reason the tracker records for the failed load.
        auto failed = [&](auto& event, AdFormat format) {
            out.push_back(
                event.bind(on_self([format](AdsManager& a, const std::string&, const MaxErrorInfo& e) {
                    a.mediation_.failed(AdNetwork::kAppLovin, format, e.message, a.now());
                })));
        };
        // Serves both ways a full-screen show can end, hidden or failed to display.
        auto closed = [&](auto& event, AdFormat format) {
            out.push_back(event.bind(on_self([format](AdsManager& a, auto&&...) {
                a.mediation_.closed(AdNetwork::kAppLovin, format, a.now());
            })));
        };
        // The event's arguments are dropped and `true` is passed, so this binding reports a
        // successful start and never a failed one.
        out.push_back(cb.on_sdk_initialized.bind(on_self(
            [](AdsManager& a, auto&&...) { a.mediation_.started(AdNetwork::kAppLovin, true, a.now()); })));
        // Banners and MRECs report only the outcome of their loads. Interstitials and rewarded
        // videos also report the end of their show, so they get two more bindings each.
        loaded(cb.on_banner_loaded, AdFormat::kBanner);
        failed(cb.on_banner_load_failed, AdFormat::kBanner);
        loaded(cb.on_mrec_loaded, AdFormat::kMrec);
        failed(cb.on_mrec_load_failed, AdFormat::kMrec);
        loaded(cb.on_interstitial_loaded, AdFormat::kInterstitial);
        failed(cb.on_interstitial_load_failed, AdFormat::kInterstitial);
        closed(cb.on_interstitial_hidden, AdFormat::kInterstitial);
        // A show that failed goes through closed() like one that was dismissed, so the tracker
        // hears of its end in both cases.
        closed(cb.on_interstitial_display_failed, AdFormat::kInterstitial);
        loaded(cb.on_rewarded_loaded, AdFormat::kRewarded);
        failed(cb.on_rewarded_load_failed, AdFormat::kRewarded);
        closed(cb.on_rewarded_hidden, AdFormat::kRewarded);
        closed(cb.on_rewarded_display_failed, AdFormat::kRewarded);
        // The reward has its own event and is recorded apart from the close. A video that closes
        // without this event is recorded as closed and not as rewarded.
        out.push_back(cb.on_rewarded_received_reward.bind(
            on_self([](AdsManager& a, auto&&...) { a.mediation_.rewarded(AdNetwork::kAppLovin, a.now()); })));
    }
};

// Works with one format at one location, kChartboostDefaultLocation, so the format argument plays
// no part in its methods.
class ChartboostAdapter final : public NetworkAdapter {
public:
    [[nodiscard]] AdNetwork network() const override { return AdNetwork::kChartboost; }
    [[nodiscard]] bool enabled(const AdsManager& ads) const override {
        return ads.Enable_ChartboostAdNetwork;
    }
    void request(AdsManager& ads, AdFormat /*format*/) const override {
        // With the switch off, no caller can start a load through this adapter.
        if (ads.Enable_ChartboostAdNetwork) {
            ads.cache_chartboost_interstitial();
        }
    }
    [[nodiscard]] bool ready(const AdsManager& ads, AdFormat /*format*/) const override {
        const auto* chartboost = ads.sdk<ChartboostSdk>();
        return chartboost != nullptr && chartboost->has_interstitial(kChartboostDefaultLocation);
    }
    [[nodiscard]] bool expired(const AdsManager& ads, AdFormat /*format*/) const override {
        const auto* chartboost = ads.sdk<ChartboostSdk>();
        return chartboost != nullptr && chartboost->is_expired(kChartboostDefaultLocation);
    }
    void observe(AdsManager& ads, std::vector<Connection>& out) const override {
        auto* chartboost = ads.sdk<ChartboostSdk>();
        if (chartboost == nullptr) {
            return;
        }
        auto on_self = ads_internal::on_layer(ads);
        ChartboostDelegates& d = chartboost->delegates();
        // This SDK says whether its start worked, and `ok` is passed on, so the tracker can be
        // told of a failed start as well.
        out.push_back(d.did_initialize.bind(on_self(
            [](AdsManager& a, bool ok) { a.mediation_.started(AdNetwork::kChartboost, ok, a.now()); })));
        out.push_back(d.did_cache_interstitial.bind(on_self([](AdsManager& a, auto&&...) {
            a.mediation_.filled(AdNetwork::kChartboost, AdFormat::kInterstitial, a.now());
        })));
        // The error arrives as an enum value, while the tracker keeps its reason as text, hence
        // to_string().
        out.push_back(d.did_fail_to_load_interstitial.bind(on_self([](AdsManager& a, const std::string&,
                                                                      ChartboostImpressionError error) {
            a.mediation_.failed(AdNetwork::kChartboost, AdFormat::kInterstitial, to_string(error), a.now());
        })));
        out.push_back(d.did_dismiss_interstitial.bind(on_self([](AdsManager& a, auto&&...) {
            a.mediation_.closed(AdNetwork::kChartboost, AdFormat::kInterstitial, a.now());
        })));
    }
    // The network caches by itself after a dismissal (its automatic caching): that load is
    // recorded as a request.
    void upkeep(AdsManager& ads, double now) const override {
        // The test of `loading` makes this once per load instead of once per frame. In the first
        // frame that finds the SDK caching while the tracker has no load open, requested() records
        // one; after that `loading` is set and the following frames pass by. Without the test
        // every frame of the load would count as another request and move requested_at. A load the
        // tracker already knows of is skipped in the same way.
        if (const auto* chartboost = ads.sdk<ChartboostSdk>();
            chartboost != nullptr && chartboost->is_caching(kChartboostDefaultLocation) &&
            !ads.mediation_.status(AdNetwork::kChartboost, AdFormat::kInterstitial).loading) {
            ads.mediation_.requested(AdNetwork::kChartboost, AdFormat::kInterstitial,
                                     kChartboostDefaultLocation, now);
        }
    }
};

class AdColonyAdapter final : public NetworkAdapter {
public:
    [[nodiscard]] AdNetwork network() const override { return AdNetwork::kAdColony; }
    [[nodiscard]] bool enabled(const AdsManager& ads) const override { return ads.Enable_AdcolonyAdNetwork; }
    void request(AdsManager& ads, AdFormat format) const override {
        format == AdFormat::kBanner ? ads.Request_BannerAd_Adcolony()
        : interstitial(format)      ? ads.Request_Interstitial_Adcolony()
                                    : ads.Request_RewardedAd_Adcolony();
    }
    [[nodiscard]] bool ready(const AdsManager& ads, AdFormat format) const override {
        return AdsManager::adcolony_usable(stored(ads, format));
    }
    // An empty reference is not expired, so a format without an ad gives false here.
    [[nodiscard]] bool expired(const AdsManager& ads, AdFormat format) const override {
        const AdColonyAd& ad = stored(ads, format);
        return ad && ad->expired;
    }
    // The only adapter here that overrides forget(). The on_expiring handler below drops its ad
    // through the same forget_adcolony().
    void forget(AdsManager& ads, AdFormat format) const override { ads.forget_adcolony(stored(ads, format)); }
    void observe(AdsManager& ads, std::vector<Connection>& out) const override {
        auto* adcolony = ads.sdk<AdColonySdk>();
        if (adcolony == nullptr) {
            return;
        }
        auto on_self = ads_internal::on_layer(ads);
        AdColonyCallbacks& cb = adcolony->callbacks();
        out.push_back(cb.on_configuration_completed.bind(on_self(
            [](AdsManager& a, auto&&...) { a.mediation_.started(AdNetwork::kAdColony, true, a.now()); })));
        // AdColony reports by zone, not by format, so adcolony_formats() translates. If it returns
        // two formats for one zone, the single event is recorded as two fills, one for each. The
        // null test keeps an event without an ad from being dereferenced.
        out.push_back(cb.on_request_interstitial.bind(on_self([](AdsManager& a, const AdColonyAd& ad) {
            for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                a.mediation_.filled(AdNetwork::kAdColony, f, a.now());
            }
        })));
        // The event brings only the zone and no error, so the reason is a fixed text.
        out.push_back(cb.on_request_interstitial_failed_with_zone.bind(
            on_self([](AdsManager& a, const std::string& zone) {
                for (AdFormat f : a.adcolony_formats(zone)) {
                    a.mediation_.failed(AdNetwork::kAdColony, f, "No fill", a.now());
                }
            })));
        out.push_back(cb.on_closed.bind(on_self([](AdsManager& a, const AdColonyAd& ad) {
            for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                a.mediation_.closed(AdNetwork::kAdColony, f, a.now());
            }
        })));
        // The order matters. The held reference goes first, so nothing can show the old ad any
        // more; then the expiry is recorded; only then is a new load considered. If a listener has
        // already asked for one, `loading` is true and no second load is started. The check is
        // made for each format, so with two formats on a zone one may be requested here and the
        // other not.
        out.push_back(cb.on_expiring.bind(on_self([](AdsManager& a, const AdColonyAd& ad) {
            a.forget_adcolony(ad);
            for (AdFormat f : a.adcolony_formats(ad ? ad->zone_id : "")) {
                a.mediation_.expired(AdNetwork::kAdColony, f, a.now());
                // The listener asks for the next one; without one, the layer does.
                if (!a.mediation_.status(AdNetwork::kAdColony, f).loading) {
                    a.request_format(AdNetwork::kAdColony, f);
                }
            }
        })));
        out.push_back(cb.on_reward_granted.bind(
            on_self([](AdsManager& a, auto&&...) { a.mediation_.rewarded(AdNetwork::kAdColony, a.now()); })));
        // Ad views are the banners. Their two events need no zone lookup and are recorded under
        // kBanner directly.
        out.push_back(cb.on_ad_view_loaded.bind(on_self([](AdsManager& a, auto&&...) {
            a.mediation_.filled(AdNetwork::kAdColony, AdFormat::kBanner, a.now());
        })));
        out.push_back(cb.on_ad_view_failed_to_load.bind(on_self([](AdsManager& a, auto&&...) {
            a.mediation_.failed(AdNetwork::kAdColony, AdFormat::kBanner, "No fill", a.now());
        })));
    }

private:
    // Returns the ad layer's own member by reference, so forget() passes on the held reference
    // itself and not a copy of it.
    [[nodiscard]] static const AdColonyAd& stored(const AdsManager& ads, AdFormat format) {
        return interstitial(format) ? ads.adcolony_Interstitial_Ad : ads.adcolony_RewardedVideo_Ad;
    }
};

// The adapters are function-local statics: built on the first call and kept until the program
// ends, so the pointers in `all` stay valid for every caller. The order in `all` has to follow the
// values of AdNetwork, because adapter_for() uses the value as an index.
const std::array<const NetworkAdapter*, 5>& network_adapters() {
    static const AdmobAdapter admob;
    static const UnityAdsAdapter unity;
    static const AppLovinAdapter applovin;
    static const ChartboostAdapter chartboost;
    static const AdColonyAdapter adcolony;
    static const std::array<const NetworkAdapter*, 5> all{&admob, &unity, &applovin, &chartboost, &adcolony};
    return all;
}

// Indexes without a range check, so `network` must be one of the five enumerators.
// AdNetwork::kChartboost, for example, has the value 3 and yields all[3], the Chartboost adapter.
const NetworkAdapter& adapter_for(AdNetwork network) {
    return *network_adapters()[static_cast<int>(network)];
}

}  // namespace convoy
