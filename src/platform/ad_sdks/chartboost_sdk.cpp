/*
 * Simulates an ad network's interstitials, one slot per location, with SimCore handling call
 * records, tallies, timing and queued callbacks. A cache request starts a load, and its outcome
 * reaches the listeners through the delegates. A show uses up a loaded slot and leads to display,
 * then dismissal. Outside scripted mode timers drive these steps, while in scripted mode the test
 * triggers them. Delayed steps carry the serial of the load or show that started them, and the
 * slot decides from it whether they still apply.
 */
#include "platform/ad_sdks/chartboost_sdk.h"

#include <utility>

#include "platform/ad_sdks/sim_core.h"

namespace convoy {

const char* to_string(ChartboostImpressionError error) {
    switch (error) {
        case ChartboostImpressionError::kInternal:
            return "Internal";
        case ChartboostImpressionError::kNoAdFound:
            return "NoAdFound";
        case ChartboostImpressionError::kNetworkFailure:
            return "NetworkFailure";
        case ChartboostImpressionError::kTooManyConnections:
            return "TooManyConnections";
        case ChartboostImpressionError::kNoHostActivity:
            return "NoHostActivity";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Leaving out a
    // default case lets compilers warn when a new enumerator has no name here.
    return "Internal";
}

const char* to_string(ChartboostClickError error) {
    switch (error) {
        case ChartboostClickError::kUriInvalid:
            return "UriInvalid";
        case ChartboostClickError::kUriUnrecognized:
            return "UriUnrecognized";
        case ChartboostClickError::kAgeGateFailure:
            return "AgeGateFailure";
        case ChartboostClickError::kInternal:
            return "Internal";
    }
    return "Internal";
}

ChartboostSdk::ChartboostSdk(Engine& engine, SimOptions options)
    : core_(SimCore::create(engine, "chartboost", options)) {}

ChartboostSdk::~ChartboostSdk() = default;

const std::vector<SdkCall>& ChartboostSdk::calls() const {
    return core_->calls();
}

const std::map<std::string, int>& ChartboostSdk::tallies() const {
    return core_->tallies();
}

// Creates an empty slot on first use. Slots are never erased and std::map nodes do not move, so a
// returned reference stays valid while other locations are added.
AdSlot& ChartboostSdk::slot(const std::string& location) {
    return slots_[location];
}

void ChartboostSdk::create(const std::string& app_id, const std::string& app_signature) {
    // Only the length goes into the record: a 40-character signature is recorded as "40".
    core_->record("create", {{"app_id", app_id}, {"signature_length", std::to_string(app_signature.size())}});
    app_signature_ = app_signature;
    created_ = true;
    // created() is already true here, before did_initialize has been emitted, so it does not tell
    // whether the start has finished.
    if (core_->scripted()) {
        start_pending_ = true;
        return;
    }
    core_->deliver(core_->behaviour().load_seconds, [this] { delegates_.did_initialize.emit(true); });
}

bool ChartboostSdk::complete_start(bool status) {
    if (!core_->scripted() || !start_pending_) {
        return false;
    }
    // Cleared before posting, so one create gives at most one scripted outcome; a second call
    // returns false.
    start_pending_ = false;
    core_->post([this, status] { delegates_.did_initialize.emit(status); });
    return true;
}

void ChartboostSdk::add_data_use_consent(ChartboostGdprConsent consent) {
    core_->record(
        "consent.gdpr",
        {{"value", consent == ChartboostGdprConsent::kBehavioral ? "behavioral" : "non_behavioral"}});
}

void ChartboostSdk::add_data_use_consent(ChartboostCcpaConsent consent) {
    core_->record("consent.ccpa",
                  {{"value", consent == ChartboostCcpaConsent::kOptInSale ? "opt_in_sale" : "opt_out_sale"}});
}

// Turning this on loads nothing by itself; the flag is read when an interstitial is dismissed.
void ChartboostSdk::set_auto_cache_ads(bool on) {
    core_->record("auto_cache", {{"on", on ? "true" : "false"}});
    auto_cache_ = on;
}

void ChartboostSdk::cache_interstitial(const std::string& location) {
    core_->record("interstitial.cache", {{"location", location}});
    start_cache(location);
}

// Shared by explicit and automatic caching. Only the explicit path records "interstitial.cache",
// so one request followed by one automatic reload gives one record but two "interstitial.load"
// tallies.
void ChartboostSdk::start_cache(const std::string& location) {
    AdSlot& s = slot(location);
    if (s.loaded || s.load_pending) {
        return;  // already cached or on its way: the network keeps one per location
    }
    const std::uint64_t serial = s.begin_load();
    core_->tally("interstitial.load");
    core_->deliver_load([this, location, serial](bool filled) {
        finish_cache(location, serial, filled, ChartboostImpressionError::kNoAdFound);
    });
}

void ChartboostSdk::finish_cache(const std::string& location, std::uint64_t serial, bool filled,
                                 ChartboostImpressionError error) {
    // A refused outcome stops here: no tally, no expiry timer and no delegate call.
    if (!slot(location).end_load(serial, filled)) {
        return;
    }
    core_->tally(filled ? "interstitial.fill" : "interstitial.fail");
    if (filled) {
        // The expiry is bound to this load's serial, so a late timer is checked against the load
        // it was set for. Listeners get no call when an ad expires.
        core_->deliver_expiry([this, location, serial] {
            if (slot(location).expire_load(serial)) {
                core_->tally("interstitial.expire");
            }
        });
    }
    // The error matters only on a failed load; callers reporting a fill pass a placeholder.
    filled ? delegates_.did_cache_interstitial.emit(location)
           : delegates_.did_fail_to_load_interstitial.emit(location, error);
}

// Uses find rather than slot(), so asking about an unknown location returns false without adding
// an entry.
bool ChartboostSdk::has_interstitial(const std::string& location) const {
    auto it = slots_.find(location);
    return it != slots_.end() && it->second.loaded;
}

bool ChartboostSdk::is_caching(const std::string& location) const {
    auto it = slots_.find(location);
    return it != slots_.end() && it->second.load_pending;
}

bool ChartboostSdk::is_expired(const std::string& location) const {
    auto it = slots_.find(location);
    return it != slots_.end() && it->second.expired;
}

void ChartboostSdk::show_interstitial(const std::string& location) {
    core_->record("interstitial.show", {{"location", location}});
    AdSlot& s = slot(location);
    if (!s.loaded) {
        core_->tally("interstitial.refused");
        // A refused show is reported through the load-failure delegate, and posted so that it does
        // not run inside the caller's show call.
        core_->post([this, location] {
            delegates_.did_fail_to_load_interstitial.emit(location, ChartboostImpressionError::kNoAdFound);
        });
        return;
    }
    if (!delegates_.should_display_interstitial.ask(location)) {
        return;  // declined: the ad stays cached
    }
    const std::uint64_t serial = s.begin_show();
    // Zero means no show began, so nothing is tallied or scheduled.
    if (serial == 0) {
        return;
    }
    core_->tally("interstitial.show");
    if (!core_->scripted()) {
        core_->deliver(0.0, [this, location, serial] { finish_display(location, serial); });
        // Display and dismissal share one serial, which ties both to this show even if the
        // location is shown again later.
        core_->deliver(core_->behaviour().show_seconds,
                       [this, location, serial] { finish_dismiss(location, serial); });
    } else {
        // Display follows a show at once; the test decides when it is dismissed.
        core_->post([this, location, serial] { finish_display(location, serial); });
    }
}

void ChartboostSdk::finish_display(const std::string& location, std::uint64_t serial) {
    if (slot(location).end_open(serial, core_->now())) {
        delegates_.did_display_interstitial.emit(location);
    }
}

void ChartboostSdk::finish_dismiss(const std::string& location, std::uint64_t serial) {
    if (slot(location).end_close(serial)) {
        dismissed(location);
    }
}

void ChartboostSdk::dismissed(const std::string& location) {
    delegates_.did_dismiss_interstitial.emit(location);
    delegates_.did_close_interstitial.emit(location);
    // Runs after both delegates, so a handler can still change the setting. If a handler has
    // already started a cache here, start_cache finds it pending and does nothing.
    if (auto_cache_) {
        start_cache(location);
    }
}

bool ChartboostSdk::fill(const std::string& location) {
    AdSlot& s = slot(location);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    // Cleared now rather than at the drain, so a second fill or fail for the same load returns
    // false. Until the drain, is_caching already reports false although no delegate has been
    // called.
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post([this, location, serial] {
        finish_cache(location, serial, true, ChartboostImpressionError::kNoAdFound);
    });
    return true;
}

bool ChartboostSdk::fail(const std::string& location, ChartboostImpressionError error) {
    AdSlot& s = slot(location);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post([this, location, serial, error] { finish_cache(location, serial, false, error); });
    return true;
}

bool ChartboostSdk::click(const std::string& location) {
    const AdSlot& s = slot(location);
    // A pending show counts too, because display is itself posted: a test can show and click
    // without draining in between.
    if (!core_->scripted() || (!s.open && !s.show_pending)) {
        return false;
    }
    core_->post([this, location] { delegates_.did_click_interstitial.emit(location); });
    return true;
}

bool ChartboostSdk::dismiss(const std::string& location) {
    const AdSlot& s = slot(location);
    if (!core_->scripted() || (!s.open && !s.show_pending)) {
        return false;
    }
    // The serial is taken now, so the posted dismissal applies to this show and not to whichever
    // one is current at the drain.
    const std::uint64_t serial = s.show_serial;
    core_->post([this, location, serial] { finish_dismiss(location, serial); });
    return true;
}

void ChartboostSdk::stage(std::function<void(ChartboostDelegates&)> call) {
    core_->post([this, call = std::move(call)] { call(delegates_); });
}

bool ChartboostSdk::close_by_user(const AdOverlay& overlay) {
    // Location names may match keys of other networks, so the network is checked before the
    // lookup.
    if (overlay.network != "chartboost") {
        return false;
    }
    auto it = slots_.find(overlay.key);
    if (it == slots_.end() || !it->second.close_early(overlay.show)) {
        return false;
    }
    // The slot was closed just above, so this posts dismissed() directly instead of going through
    // finish_dismiss, which would try to close it again.
    core_->post([this, location = overlay.key] { dismissed(location); });
    return true;
}

std::vector<AdOverlay> ChartboostSdk::overlays() const {
    std::vector<AdOverlay> out;
    for (const auto& [location, s] : slots_) {
        // A show still waiting for its display step is left out. The location and show serial
        // stored here are what close_by_user later uses to find the same show.
        if (s.open) {
            out.push_back(AdOverlay{"chartboost", "interstitial",
                                    s.time_left(core_->behaviour().show_seconds, core_->now()), location,
                                    s.show_serial, ""});
        }
    }
    return out;
}

}  // namespace convoy
