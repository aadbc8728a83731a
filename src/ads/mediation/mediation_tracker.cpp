/*
 * Keeps a status record for each pair of network and format and one for each network, and writes
 * their changes to a journal. A load runs from requested to filled or failed, and an ad from shown
 * to closed; latencies are differences between the stored times, so the calls have to come in that
 * order. Times are passed in by the caller, as no clock is read here. A failure also sets a retry
 * time, which take_due_retries hands out; the request itself is the caller's work. Without a
 * journal the state and counters are still kept and only the writing is left out.
 */
#include "ads/mediation/mediation_tracker.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ad_sdks/ad_journal.h"

namespace convoy {

// These keys are the names written to the journal, so changing one breaks the match with entries
// already written. The return after the switch is reached only by a value outside the enum.
const char* network_key(AdNetwork network) {
    switch (network) {
        case AdNetwork::kAdmob:
            return "admob";
        case AdNetwork::kUnity:
            return "unity";
        case AdNetwork::kAppLovin:
            return "applovin";
        case AdNetwork::kChartboost:
            return "chartboost";
        case AdNetwork::kAdColony:
            return "adcolony";
    }
    return "admob";
}

const char* placement_key(AdPlacement placement) {
    switch (placement) {
        case AdPlacement::kUnnamed:
            return "unnamed";
        case AdPlacement::kMainMenu:
            return "main_menu";
        case AdPlacement::kExit:
            return "exit";
        case AdPlacement::kLevelSelection:
            return "level_selection";
        case AdPlacement::kPause:
            return "pause";
        case AdPlacement::kWin:
            return "win";
        case AdPlacement::kFail:
            return "fail";
        case AdPlacement::kAdTestPanel:
            return "ad_test_panel";
    }
    return "unnamed";
}

// Spelled for people to read, as in "Unity Ads"; the journal uses network_key, which gives
// "unity".
const char* network_title(AdNetwork network) {
    switch (network) {
        case AdNetwork::kAdmob:
            return "AdMob";
        case AdNetwork::kUnity:
            return "Unity Ads";
        case AdNetwork::kAppLovin:
            return "AppLovin";
        case AdNetwork::kChartboost:
            return "Chartboost";
        case AdNetwork::kAdColony:
            return "AdColony";
    }
    return "AdMob";
}

const char* format_key(AdFormat format) {
    switch (format) {
        case AdFormat::kBanner:
            return "banner";
        case AdFormat::kMrec:
            return "mrec";
        case AdFormat::kInterstitial:
            return "interstitial";
        case AdFormat::kRewarded:
            return "rewarded";
        case AdFormat::kNative:
            return "native";
    }
    return "banner";
}

// Tells which pairs of network and format exist. Unity and AdColony have banners and both
// full-screen formats but no medium rectangle or native ad, and Chartboost has interstitials
// alone.
bool serves(AdNetwork network, AdFormat format) {
    switch (network) {
        case AdNetwork::kAdmob:
            return true;
        case AdNetwork::kAppLovin:
            return format != AdFormat::kNative;
        case AdNetwork::kUnity:
        case AdNetwork::kAdColony:
            return format == AdFormat::kBanner || full_screen(format);
        case AdNetwork::kChartboost:
            return format == AdFormat::kInterstitial;
    }
    return false;
}

// These two formats are used up by a single show, and shown() relies on that to spend the fill.
bool full_screen(AdFormat format) {
    return format == AdFormat::kInterstitial || format == AdFormat::kRewarded;
}

double retry_delay(int failures_in_row) {
    // 2^(n-1), capped; the exponent is bounded first so that a long run cannot overflow.
    const int exponent = std::clamp(failures_in_row - 1, 0, 6);
    // One failure gives 1 second, four give 8, and seven or more give 64, or kMaxRetrySeconds
    // where that is lower. Zero or a negative count is treated like one failure.
    return std::min(kMaxRetrySeconds, std::ldexp(1.0, exponent));
}

// The placement is read from the slot, so a caller has to update the slot first. What latency
// means depends on the event: load time for a fill or failure, age of the fill for a show or
// expiry, time on screen for a close.
void MediationTracker::journal(const char* event, AdNetwork network, AdFormat format, double now,
                               std::optional<double> latency, const std::string& reason) {
    if (journal_ == nullptr) {
        return;
    }
    nlohmann::json entry = {{"t", now},
                            {"event", event},
                            {"network", network_key(network)},
                            {"format", format_key(format)},
                            {"placement", slot(network, format).placement}};
    // Latency and reason are left out when there is none, not written as null.
    if (latency) {
        entry["latency"] = *latency;
    }
    if (!reason.empty()) {
        entry["reason"] = reason;
    }
    journal_->write(std::move(entry));
}

void MediationTracker::start_requested(AdNetwork network, double now) {
    NetworkStatus& n = networks_[static_cast<int>(network)];
    n.start = StartState::kStarting;
    // Kept so that started() can work out how long the start took.
    n.start_requested_at = now;
    if (journal_ != nullptr) {
        journal_->write({{"t", now}, {"event", "start"}, {"network", network_key(network)}});
    }
}

void MediationTracker::started(AdNetwork network, bool ok, double now) {
    NetworkStatus& n = networks_[static_cast<int>(network)];
    n.start = ok ? StartState::kStarted : StartState::kFailed;
    n.started_at = now;
    if (journal_ != nullptr) {
        journal_->write({{"t", now},
                         {"event", ok ? "started" : "start_failed"},
                         {"network", network_key(network)},
                         {"latency", now - n.start_requested_at}});
    }
}

// Only remembers the text, and a later call replaces it. It reaches the journal through
// consent_given, so it has to be recorded before that.
void MediationTracker::consent_sent(AdNetwork network, const std::string& what) {
    networks_[static_cast<int>(network)].consent = what;
}

void MediationTracker::settings(bool test_mode, const std::array<bool, 5>& enabled, double now) {
    // Stored ahead of the journal test, so the mode is known without a journal too.
    test_mode_ = test_mode;
    if (journal_ == nullptr) {
        return;
    }
    nlohmann::json networks = nlohmann::json::object();
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        // The switches are matched by position: enabled[n] has to belong to kAdNetworks[n].
        networks[network_key(kAdNetworks[n])] = enabled[n];
    }
    journal_->write({{"t", now}, {"event", "settings"}, {"test_mode", test_mode}, {"networks", networks}});
}

void MediationTracker::consent_given(bool agreed, const std::array<bool, 5>& enabled, double now) {
    if (journal_ == nullptr) {
        return;
    }
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        // Here networks_ is indexed by position in kAdNetworks, elsewhere by enum value, so the
        // two orders have to agree.
        const std::string& sent = networks_[n].consent;
        // Every network gets an entry, disabled ones included. One that was told nothing has null
        // under "sent", which sets it apart from one that received an answer.
        journal_->write({{"t", now},
                         {"event", "consent"},
                         {"network", network_key(kAdNetworks[n])},
                         {"answer", agreed ? "agree" : "decline"},
                         {"enabled", enabled[n]},
                         {"sent", sent.empty() ? nlohmann::json(nullptr) : nlohmann::json(sent)}});
    }
}

// Clears the outcome of the previous load and any pending retry, but not failures_in_row: the wait
// has to go on growing over repeated failures until a fill resets it.
void MediationTracker::requested(AdNetwork network, AdFormat format, const std::string& placement,
                                 double now) {
    FormatStatus& s = slot(network, format);
    s.placement = placement;
    s.loading = true;
    s.ready = false;
    s.failed = false;
    s.torn_down = false;
    s.retry_at = -1.0;
    s.requested_at = now;
    ++s.requests;
    journal("request", network, format, now);
}

void MediationTracker::filled(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    // A fill that no request of the ad layer started (Chartboost's automatic caching) has
    // no latency of its own.
    const std::optional<double> latency =
        s.loading ? std::optional<double>(now - s.requested_at) : std::nullopt;
    // Cleared only after the latency is worked out, since the flag tells whether a request was
    // under way.
    s.loading = false;
    s.ready = true;
    s.failed = false;
    s.filled_at = now;
    // Marks a fill that has not been used yet; expired() acts only while this is set.
    s.fill_unspent = true;
    // Ends the run of failures, so the next failure waits 1 second again.
    s.failures_in_row = 0;
    s.retry_at = -1.0;
    ++s.fills;
    journal("fill", network, format, now, latency);
}

void MediationTracker::failed(AdNetwork network, AdFormat format, const std::string& reason, double now) {
    FormatStatus& s = slot(network, format);
    const std::optional<double> latency =
        s.loading ? std::optional<double>(now - s.requested_at) : std::nullopt;
    s.loading = false;
    s.ready = false;
    s.failed = true;
    s.reason = reason;
    ++s.failures;
    ++s.failures_in_row;
    // The count is raised first, so the present failure is included: a third failure in a row at
    // time 100 gives 100 + 4 = 104.
    s.retry_at = now + retry_delay(s.failures_in_row);
    journal("fail", network, format, now, latency, reason);
}

void MediationTracker::expired(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    // A fill already spent by a full-screen show, torn down or expired before is ignored, so each
    // fill expires at most once.
    if (!s.fill_unspent) {
        return;
    }
    s.fill_unspent = false;
    s.ready = false;
    ++s.expiries;
    s.expired_at = now;
    journal("expire", network, format, now, now - s.filled_at);
}

void MediationTracker::shown(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    // A full-screen ad is gone after one show. A banner or medium rectangle stays ready, as it can
    // be hidden and shown again.
    if (full_screen(format)) {
        s.ready = false;
        s.fill_unspent = false;
    }
    s.showing = true;
    s.shown_at = now;
    ++s.shows;
    journal("show", network, format, now, now - s.filled_at);
}

void MediationTracker::closed(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    // Ignores a close without a running show, such as a repeated event or one that follows
    // hidden() or torn_down(), which would otherwise give a second entry.
    if (!s.showing) {
        return;
    }
    s.showing = false;
    journal("close", network, format, now, now - s.shown_at);
}

// Ends the showing without a journal entry and leaves ready alone, so the ad can be shown again.
void MediationTracker::hidden(AdNetwork network, AdFormat format) {
    slot(network, format).showing = false;
}

// Changes no status; the reward is only noted in the journal, with the placement of the rewarded
// slot.
void MediationTracker::rewarded(AdNetwork network, double now) {
    journal("reward", network, AdFormat::kRewarded, now);
}

void MediationTracker::paid(AdNetwork network, AdFormat format, double ecpm, bool test, double now) {
    if (journal_ == nullptr) {
        return;
    }
    journal_->write({{"t", now},
                     {"event", "revenue"},
                     {"network", network_key(network)},
                     {"format", format_key(format)},
                     {"placement", slot(network, format).placement},
                     {"ecpm", ecpm},
                     {"value", ecpm / 1000.0},
                     {"currency", "USD"},
                     {"test", test}});
}

// Clears what describes a live ad but keeps the counters. The torn_down flag stays until the next
// request.
void MediationTracker::torn_down(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    s.ready = false;
    s.showing = false;
    s.loading = false;
    s.fill_unspent = false;
    s.torn_down = true;
    journal("teardown", network, format, now);
}

void MediationTracker::game_break(const Break& b, double now) {
    // The conditional picks the counter and the increment applies to it: a break with a reason in
    // skipped counts as skipped, one without counts as held.
    ++(b.skipped.empty() ? breaks_ : skipped_breaks_);
    if (journal_ == nullptr) {
        return;
    }
    nlohmann::json entry = {{"t", now},
                            {"event", "break"},
                            {"placement", placement_key(b.placement)},
                            {"first", b.first},
                            {"second", b.second},
                            {"ready", b.ready},
                            {"tried", b.tried},
                            {"shown", b.shown ? nlohmann::json(*b.shown) : nlohmann::json(nullptr)},
                            {"revenue", b.revenue}};
    if (!b.skipped.empty()) {
        entry["skipped"] = b.skipped;
    }
    journal_->write(std::move(entry));
}

// Taking a retry also clears its time, so it is returned once. The caller then has to request the
// ad or hand the retry back through retry_later, or it is lost.
std::vector<std::pair<AdNetwork, AdFormat>> MediationTracker::take_due_retries(double now) {
    std::vector<std::pair<AdNetwork, AdFormat>> due;
    for (AdNetwork network : kAdNetworks) {
        for (AdFormat format : kAdFormats) {
            FormatStatus& s = slot(network, format);
            // A negative time means that no retry is pending. A retry set for 104 is not due at
            // 103.9 but is at 104.
            if (s.retry_at >= 0.0 && s.retry_at <= now && !s.loading) {
                s.retry_at = -1.0;
                due.emplace_back(network, format);
            }
        }
    }
    return due;
}

// Puts back a retry that was taken but not carried out, with the longest wait instead of the
// growing one. It applies only while the last load stands as failed and no new one is running, so
// a slot that has been filled since gets no needless retry.
void MediationTracker::retry_later(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    if (!s.loading && s.failed) {
        s.retry_at = now + kMaxRetrySeconds;
    }
}

}  // namespace convoy
