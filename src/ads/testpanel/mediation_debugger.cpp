/*
 * Fills the ad test panel's text cells from the ad layer's tracker on every frame. update() reads
 * the clock once and hands it, with each tracked status, to two cell functions that only format
 * what they are given. Pressing a button leaves a label and a time through note_press(), and
 * update() then rebuilds the status line from the journal entries at or after that time. Texts the
 * layout has not placed are passed over, and a run without an ad layer gets a status line only.
 */
#include "ads/testpanel/mediation_debugger.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "ads/mediation/ads_manager.h"
#include "ads/mediation/network_adapter.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

// One decimal below ten seconds, whole seconds from there: 3.24 gives "3.2 s" and 12.4 gives "12
// s".
std::string seconds(double s) {
    return s < 10.0 ? fmt::format("{:.1f} s", s) : fmt::format("{:.0f} s", s);
}

// What the journal says happened since the press, the latest few entries, a few words each.
std::string since(const AdJournal& journal, double pressed_at) {
    constexpr std::size_t kShown = 5;
    std::vector<std::string> steps;
    for (const auto& e : journal.recent()) {
        // An entry without a time reads as -1 and so falls before every press; one at the exact
        // time of the press counts.
        if (e.value("t", -1.0) < pressed_at) {
            continue;
        }
        const std::string event = e.value("event", "");
        if (event == "break") {
            const auto& shown = e["shown"];
            steps.push_back(shown.is_string() ? "break shown by " + shown.get<std::string>()
                                              : "break: nothing shown");
        } else if (event != "revenue" && e.contains("network") && e.contains("format")) {
            steps.push_back(event + " " + e.value("network", "") + " " + e.value("format", ""));
        }
    }
    // With 7 steps the text starts with "... " and the loop at index 2, so the newest five are
    // listed. No steps give an empty string, which update() words as "nothing yet".
    std::string out = steps.size() > kShown ? "... " : "";
    for (std::size_t i = steps.size() > kShown ? steps.size() - kShown : 0; i < steps.size(); ++i) {
        out += steps[i] + (i + 1 < steps.size() ? " | " : "");
    }
    return out;
}

}  // namespace

bool network_enabled(const AdsManager& ads, AdNetwork network) {
    return adapter_for(network).enabled(ads);
}

std::string debugger_network_cell(AdNetwork network, const NetworkStatus& status, bool enabled, double now) {
    std::string start;
    switch (status.start) {
        case StartState::kNotStarted:
            start = "not started";
            break;
        case StartState::kStarting:
            // Grows with `now` until the start is answered; the started case below is a fixed
            // difference.
            start = "starting " + seconds(now - status.start_requested_at);
            break;
        case StartState::kStarted:
            start = "started in " + seconds(status.started_at - status.start_requested_at);
            break;
        case StartState::kFailed:
            start = "start failed";
            break;
    }
    return fmt::format("{}{}\n{}\nconsent: {}", network_title(network), enabled ? "" : " (switched off)",
                       start, status.consent.empty() ? "nothing sent" : status.consent);
}

std::string debugger_format_cell(AdNetwork network, AdFormat format, const FormatStatus& s, double now) {
    if (!serves(network, format)) {
        return "-";
    }
    std::string state;
    // The first state that holds wins, so an ad loading again after a failure reads as loading,
    // without the old reason.
    if (s.showing) {
        state = "showing " + seconds(now - s.shown_at);
    } else if (s.ready) {
        state = "ready, " + seconds(now - s.filled_at) + " old";
    } else if (s.loading) {
        // A reload that an expiry started says so: the ad was not simply never there.
        const bool after_expiry = s.expired_at >= 0.0 && s.expired_at <= s.requested_at + 1e-9 &&
                                  s.requested_at - s.expired_at < 1.0;
        // Expired at 100.0, requested at 100.2 and now 100.6 gives "expired 0.6 s ago, loading 0.4
        // s".
        state = (after_expiry ? "expired " + seconds(now - s.expired_at) + " ago, " : std::string()) +
                "loading " + seconds(now - s.requested_at);
    } else if (s.torn_down) {
        state = "torn down";
    } else if (s.failed) {
        state = "failed: " + s.reason;
        if (s.retry_at >= 0.0) {
            // Rounded up, so 2.1 s left reads "retry in 3 s"; a retry already due stays at 0
            // instead of going negative.
            state += fmt::format("\nretry in {:.0f} s", std::ceil(std::max(0.0, s.retry_at - now)));
        }
    } else {
        state = "none";
    }
    std::string counts = fmt::format("{} req  {} fill  {} show", s.requests, s.fills, s.shows);
    if (s.expiries > 0) {
        counts += fmt::format("  {} exp", s.expiries);
    }
    return state + "\n" + counts;
}

void MediationDebugger::note_press(const std::string& label) {
    // The next press overwrites both, so the status line follows the latest one only.
    pressed_label_ = label;
    pressed_at_ = engine().time().real_time();
}

void MediationDebugger::update() {
    // Reached without the accessor, which logs a line on every call.
    const AdsManager* ads = engine().find_component<AdsManager>();
    const double now = engine().time().real_time();
    if (UiText* line = status.get()) {
        if (ads == nullptr) {
            line->text = "No ad layer in this run.";
        } else if (pressed_at_ < 0.0) {
            line->text = "Press a button: its requests, fills and shows appear here.";
        } else {
            const auto* journal = engine().services().find<AdJournal>();
            const std::string what = journal != nullptr ? since(*journal, pressed_at_) : std::string();
            line->text = pressed_label_ + " (" + seconds(now - pressed_at_) +
                         " ago): " + (what.empty() ? "nothing yet" : what);
        }
    }
    // Leaves only after the status line is written, so that its message still appears.
    if (ads == nullptr) {
        return;
    }
    const MediationTracker& tracker = ads->mediation();
    if (UiText* heading = mode.get()) {
        heading->text = ads->TestAdsEnable ? "Network (test ads)" : "Network (live ads)";
    }
    // The indices address the header's 5 by 5 cell arrays, so neither list may grow past five
    // without widening them.
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        const AdNetwork network = kAdNetworks[n];
        if (UiText* cell = network_cells[n].get()) {
            cell->text =
                debugger_network_cell(network, tracker.network(network), network_enabled(*ads, network), now);
        }
        for (std::size_t f = 0; f < kAdFormats.size(); ++f) {
            if (UiText* cell = format_cells[n][f].get()) {
                cell->text =
                    debugger_format_cell(network, kAdFormats[f], tracker.status(network, kAdFormats[f]), now);
            }
        }
    }
}

}  // namespace convoy
