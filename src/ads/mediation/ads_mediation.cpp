// Mediation upkeep: the ad layer watches every network's outcomes (fills, failures, shows,
// closes, rewards, expiries) into its tracker and the ad journal, drops and reloads expired
// ads, and tries a failed load again after a capped exponential delay in real time, as the
// networks' own mediation SDKs recommend.

#include <utility>

#include "ads/listeners/admob_event.h"
#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_internal.h"
#include "ads/mediation/network_adapter.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

// AdMob outcomes reach the tracker through handlers bound to each ad object, Unity Ads outcomes
// through receivers wrapped by tracked(), and the network-wide callbacks through the adapters that
// observe_networks() calls. Events recorded here are stamped with the engine's real time. upkeep()
// reads the tracker back once per update(): it reloads expired full-screen ads, lets the adapters
// do their own work, then reissues the loads whose retry is due. Only the ad layer held in
// Instance observes networks or does upkeep. For AdMob and Unity Ads the request is recorded
// before the load starts, so an outcome cannot precede its request.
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

// The first two tests are independent, so a zone configured for both full-screen formats gives two
// entries, interstitial first.
std::vector<AdFormat> AdsManager::adcolony_formats(const std::string& zone) const {
    std::vector<AdFormat> out;
    if (zone == Adcolony_Interstitial_ID) {
        out.push_back(AdFormat::kInterstitial);
    }
    if (zone == Adcolony_RewardedVideo_ID) {
        out.push_back(AdFormat::kRewarded);
    }
    // A banner counts only when no full-screen format matched: a zone set as interstitial,
    // rewarded and banner gives {kInterstitial, kRewarded}.
    if (out.empty() && zone == Adcolony_Banner_ID) {
        out.push_back(AdFormat::kBanner);
    }
    return out;
}

void AdsManager::note_shown(AdNetwork network, AdFormat format) {
    const double t = now();
    mediation_.shown(network, format, t);
    // Built once, on the first show, from a default SimulationConfig; it prices shows in a run
    // that has no AdPriceList registered.
    static const AdPriceList kDefaultPrices{SimulationConfig{}};
    const AdPriceList* prices = sdk<AdPriceList>();
    const double ecpm =
        (prices != nullptr ? *prices : kDefaultPrices).ecpm(network_key(network), format_key(format));
    mediation_.paid(network, format, ecpm, TestAdsEnable, t);
    // Only the first interstitial shown within a break is credited to it; once break_.shown is
    // set, later shows still reach the tracker but leave the break's network and revenue alone.
    if (in_break_ && format == AdFormat::kInterstitial && !break_.shown) {
        break_.shown = network_key(network);
        // eCPM is the price of a thousand impressions, so one show at 2.50 adds 0.0025.
        break_.revenue = ecpm / 1000.0;
    }
}

std::array<bool, 5> AdsManager::network_switches() const {
    std::array<bool, 5> out{};
    // Results are stored by position, so the array's fixed size of five must cover every entry of
    // kAdNetworks.
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        out[n] = adapter_for(kAdNetworks[n]).enabled(*this);
    }
    return out;
}

bool AdsManager::load_failed(AdNetwork network, AdFormat format) const {
    const FormatStatus& s = mediation_.status(network, format);
    return s.failed && !s.loading;
}

// Pruning at each add keeps tracking_ from growing with dead entries, since every AdMob request
// binds handlers to a new object.
void AdsManager::keep_tracking(Connection connection) {
    // A connection whose ad object is gone has nothing left to unbind.
    std::erase_if(tracking_, [](const Connection& c) { return !c.connected(); });
    tracking_.push_back(std::move(connection));
}

void AdsManager::track_admob(AdmobAd& ad, AdFormat format) {
    // Bound before the listener's handlers, so the tracker sees an outcome before a
    // listener's reload replaces the object. An object replaced by a newer request stays
    // watched until it is gone: a late outcome of it is still recorded.
    auto on_self = ads_internal::on_layer(*this);
    keep_tracking(ad.on_loaded.bind(
        on_self([format](AdsManager& a) { a.mediation_.filled(AdNetwork::kAdmob, format, a.now()); })));
    keep_tracking(ad.on_failed_to_load.bind(on_self([format](AdsManager& a, const std::string& message) {
        a.mediation_.failed(AdNetwork::kAdmob, format, message, a.now());
    })));
    // Banners and medium rectangles are watched for their load outcome only; the close and reward
    // handlers below are for full-screen formats.
    if (!full_screen(format)) {
        return;
    }
    keep_tracking(ad.on_closed.bind(
        on_self([format](AdsManager& a) { a.mediation_.closed(AdNetwork::kAdmob, format, a.now()); })));
    // The cast relies on the caller: kRewarded may be passed only with an AdmobRewardedAd, as
    // nothing checks the object's real type.
    if (format == AdFormat::kRewarded) {
        auto& rewarded = static_cast<AdmobRewardedAd&>(ad);
        // A show that fails is recorded as a close, the same way Unity Ads' show failures are
        // handled in tracked().
        keep_tracking(rewarded.on_failed_to_show.bind(on_self([](AdsManager& a, const std::string&) {
            a.mediation_.closed(AdNetwork::kAdmob, AdFormat::kRewarded, a.now());
        })));
        keep_tracking(rewarded.on_user_earned_reward.bind(on_self(
            [](AdsManager& a, const AdmobReward&) { a.mediation_.rewarded(AdNetwork::kAdmob, a.now()); })));
    }
}

// Wraps `inner` so that the tracker records an outcome before the listener reacts to it, for
// example by loading again. The ad layer is looked up when the callback runs; if it is gone,
// tracking is skipped but `inner` is still called. Members of `inner` may be empty, which is the
// case when there is no listener.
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
    // Starting from a copy lets any callback not replaced below pass straight through to the
    // listener. The load version starts empty instead, so a callback added to that receiver must
    // be forwarded by hand.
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
            // A reward needs both the rewarded format and a completed view; a skipped video, or an
            // interstitial watched to its end, records only the close. The reward is recorded
            // first, while the show is still open in the tracker.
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

// Must run before the ad object's load(): tracking is bound first and the listener's handlers
// second, so the tracker hears each outcome ahead of the listener. Without a listener the load
// still goes ahead and is tracked.
AdmobRequest AdsManager::begin_admob_load(AdmobAd& ad, AdFormat format, const std::string& unit,
                                          void (AdmobEvent::*register_events)()) {
    track_admob(ad, format);
    mediation_.requested(AdNetwork::kAdmob, format, unit, now());
    AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        (listener->*register_events)();
    } else {
        always_log(ads_internal::kNoAdmobListener);
    }
    return request;
}

void AdsManager::load_unity_placement(const std::string& placement, AdFormat format) {
    if (auto* unity = sdk<UnityAdsSdk>()) {
        UnityAdsLoadReceiver receiver;
        if (UnityAdsEventListener* listener = unityAdEventListener.get()) {
            receiver = listener->load_receiver();
        }
        mediation_.requested(AdNetwork::kUnity, format, placement, now());
        unity->load(placement, tracked(format, std::move(receiver)));
    }
}

bool AdsManager::show_unity_placement(const std::string& placement, AdFormat format) {
    auto* unity = sdk<UnityAdsSdk>();
    // Checked before anything is recorded, so a placement that is not ready earns no show and no
    // revenue, and the caller can try something else.
    if (unity == nullptr || !unity->is_ready(placement)) {
        return false;
    }
    UnityAdsShowReceiver receiver;
    if (UnityAdsEventListener* listener = unityAdEventListener.get()) {
        receiver = listener->show_receiver();
    }
    // Recorded ahead of show(), so a failure or completion raised from inside that call finds the
    // show already noted.
    note_shown(AdNetwork::kUnity, format);
    unity->show(placement, tracked(format, std::move(receiver)));
    return true;
}

void AdsManager::observe_networks() {
    // A second binding would record each outcome twice, so a non-empty observers_ means there is
    // nothing to do. After stop_observing() has emptied it, the networks can be observed again.
    if (Instance.get() != this || !observers_.empty()) {
        return;
    }
    for (const NetworkAdapter* adapter : network_adapters()) {
        adapter->observe(*this, observers_);
    }
}

// Handlers on AdMob ad objects live in tracking_ and stay bound, so their late outcomes are still
// recorded.
void AdsManager::stop_observing() {
    observers_.clear();
}

bool AdsManager::network_ready(AdNetwork network, AdFormat format) const {
    return adapter_for(network).ready(*this, format);
}

bool AdsManager::network_expired(AdNetwork network, AdFormat format) const {
    return adapter_for(network).expired(*this, format);
}

// Keys come in the order of network_adapters(); a network that is switched off is left out even if
// it holds a ready ad.
std::vector<std::string> AdsManager::ready_interstitials() const {
    std::vector<std::string> out;
    for (const NetworkAdapter* adapter : network_adapters()) {
        if (adapter->enabled(*this) && adapter->ready(*this, AdFormat::kInterstitial)) {
            out.emplace_back(network_key(adapter->network()));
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
    // Called whether or not it starts a load; only the tracking depends on `starts`. That value
    // has to be read beforehand, because a cache begun here could itself make is_caching() true.
    chartboost->cache_interstitial(kChartboostDefaultLocation);
    if (starts) {
        mediation_.requested(AdNetwork::kChartboost, AdFormat::kInterstitial, kChartboostDefaultLocation,
                             now());
    }
}

void AdsManager::request_format(AdNetwork network, AdFormat format) {
    adapter_for(network).request(*this, format);
}

void AdsManager::upkeep() {
    if (Instance.get() != this) {
        return;
    }
    const double t = now();
    // An ad its network has dropped before it was shown (expired) is forgotten and reloaded.
    for (const NetworkAdapter* adapter : network_adapters()) {
        const AdNetwork network = adapter->network();
        // Expiry is checked for the two full-screen formats only.
        for (AdFormat format : {AdFormat::kInterstitial, AdFormat::kRewarded}) {
            const FormatStatus& s = mediation_.status(network, format);
            // The tracker must believe an unshown ad is there and no load may be running;
            // otherwise a replacement already on its way would be requested a second time.
            if (serves(network, format) && s.ready && !s.loading && adapter->expired(*this, format)) {
                mediation_.expired(network, format, t);
                // The stored ad is dropped before the new request, so the request does not find
                // the expired one still held.
                adapter->forget(*this, format);
                adapter->request(*this, format);
            }
        }
    }
    for (const NetworkAdapter* adapter : network_adapters()) {
        adapter->upkeep(*this, t);
    }
    for (const auto& [network, format] : mediation_.take_due_retries(t)) {
        // Nothing is returned to say whether a load began, so retry_later() is called after every
        // reissued request.
        request_format(network, format);
        // A request that its switches (or a missing SDK) turned away is tried again later.
        mediation_.retry_later(network, format, t);
    }
}

}  // namespace convoy
