#include "ads/mediation/mediation_tracker.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ad_sdks/ad_journal.h"

namespace convoy {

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

bool full_screen(AdFormat format) {
    return format == AdFormat::kInterstitial || format == AdFormat::kRewarded;
}

double retry_delay(int failures_in_row) {
    // 2^(n-1), capped; the exponent is bounded first so that a long run cannot overflow.
    const int exponent = std::clamp(failures_in_row - 1, 0, 6);
    return std::min(kMaxRetrySeconds, std::ldexp(1.0, exponent));
}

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

void MediationTracker::consent_sent(AdNetwork network, const std::string& what) {
    networks_[static_cast<int>(network)].consent = what;
}

void MediationTracker::requested(AdNetwork network, AdFormat format, const std::string& placement,
                                 double now) {
    FormatStatus& s = slot(network, format);
    s.placement = placement;
    s.loading = true;
    s.ready = false;
    s.failed = false;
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
    s.loading = false;
    s.ready = true;
    s.failed = false;
    s.filled_at = now;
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
    s.retry_at = now + retry_delay(s.failures_in_row);
    journal("fail", network, format, now, latency, reason);
}

void MediationTracker::expired(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    if (!s.ready) {
        return;
    }
    s.ready = false;
    ++s.expiries;
    journal("expire", network, format, now, now - s.filled_at);
}

void MediationTracker::shown(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    if (full_screen(format)) {
        s.ready = false;
    }
    s.showing = true;
    s.shown_at = now;
    ++s.shows;
    journal("show", network, format, now, now - s.filled_at);
}

void MediationTracker::closed(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    if (!s.showing) {
        return;
    }
    s.showing = false;
    journal("close", network, format, now, now - s.shown_at);
}

void MediationTracker::hidden(AdNetwork network, AdFormat format) {
    slot(network, format).showing = false;
}

void MediationTracker::rewarded(AdNetwork network, double now) {
    journal("reward", network, AdFormat::kRewarded, now);
}

void MediationTracker::game_break(const std::string& first, const std::string& second,
                                  const std::vector<std::string>& ready,
                                  const std::optional<std::string>& shown, double now) {
    ++breaks_;
    if (journal_ == nullptr) {
        return;
    }
    nlohmann::json entry = {
        {"t", now}, {"event", "break"}, {"first", first}, {"second", second}, {"ready", ready}};
    entry["shown"] = shown ? nlohmann::json(*shown) : nlohmann::json(nullptr);
    journal_->write(std::move(entry));
}

std::vector<std::pair<AdNetwork, AdFormat>> MediationTracker::take_due_retries(double now) {
    std::vector<std::pair<AdNetwork, AdFormat>> due;
    for (AdNetwork network : kAdNetworks) {
        for (AdFormat format : kAdFormats) {
            FormatStatus& s = slot(network, format);
            if (s.retry_at >= 0.0 && s.retry_at <= now && !s.loading) {
                s.retry_at = -1.0;
                due.emplace_back(network, format);
            }
        }
    }
    return due;
}

void MediationTracker::retry_later(AdNetwork network, AdFormat format, double now) {
    FormatStatus& s = slot(network, format);
    if (!s.loading && s.failed) {
        s.retry_at = now + kMaxRetrySeconds;
    }
}

}  // namespace convoy
