#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

class AdJournal;

// The five networks and five formats as the ad layer's own bookkeeping names them (the
// enums of the system number networks differently per format).
enum class AdNetwork { kAdmob, kUnity, kAppLovin, kChartboost, kAdColony };
enum class AdFormat { kBanner, kMrec, kInterstitial, kRewarded, kNative };

inline constexpr std::array<AdNetwork, 5> kAdNetworks{
    AdNetwork::kAdmob, AdNetwork::kUnity, AdNetwork::kAppLovin, AdNetwork::kChartboost, AdNetwork::kAdColony};
inline constexpr std::array<AdFormat, 5> kAdFormats{
    AdFormat::kBanner, AdFormat::kMrec, AdFormat::kInterstitial, AdFormat::kRewarded, AdFormat::kNative};

// Where in the game a break (an interstitial asked for) comes from: the journal's and the
// report's placements.
enum class AdPlacement { kUnnamed, kMainMenu, kExit, kLevelSelection, kPause, kWin, kFail, kAdTestPanel };
// "unnamed", "main_menu", "exit", "level_selection", "pause", "win", "fail", "ad_test_panel".
[[nodiscard]] const char* placement_key(AdPlacement placement);

// "admob", "unity", "applovin", "chartboost", "adcolony" (the journal's names).
[[nodiscard]] const char* network_key(AdNetwork network);
// "AdMob", "Unity Ads", "AppLovin", "Chartboost", "AdColony".
[[nodiscard]] const char* network_title(AdNetwork network);
// "banner", "mrec", "interstitial", "rewarded", "native".
[[nodiscard]] const char* format_key(AdFormat format);
// Whether the ad layer serves `format` on `network` (AdMob all five; Unity Ads and AdColony
// banner, interstitial, rewarded; AppLovin all but native; Chartboost interstitials).
[[nodiscard]] bool serves(AdNetwork network, AdFormat format);
// Interstitials and rewarded videos: used up by their show, and they expire.
[[nodiscard]] bool full_screen(AdFormat format);

// The longest wait before a failed load is tried again, in real seconds.
inline constexpr double kMaxRetrySeconds = 64.0;
// The wait before the retry after `failures_in_row` failed loads in a row (1 or more):
// 1, 2, 4 ... 64 seconds of real time.
[[nodiscard]] double retry_delay(int failures_in_row);

// What the ad layer knows of one format of one network in this run.
struct FormatStatus {
    bool loading = false;    // a load is waiting for its outcome
    bool ready = false;      // a loaded ad waits to be shown
    bool showing = false;    // full-screen: open on screen; banners: shown (not hidden)
    bool failed = false;     // the latest load failed
    bool torn_down = false;  // the ad layer destroyed the held ad (until the next request)
    // The latest fill has been neither shown, expired nor torn down (a new request that
    // comes first, as a listener's reload on an expiry may, leaves it so).
    bool fill_unspent = false;
    std::string reason;  // why the latest load failed
    std::string placement;
    double requested_at = 0.0;  // real seconds of the latest request
    double filled_at = 0.0;     // real seconds of the latest fill
    double shown_at = 0.0;
    int failures_in_row = 0;
    double retry_at = -1.0;  // real seconds of the next retry; negative: none due
    int requests = 0;
    int fills = 0;
    int failures = 0;
    int shows = 0;
    int expiries = 0;
    double expired_at = -1.0;  // real seconds of the latest expiry; negative: none
};

enum class StartState { kNotStarted, kStarting, kStarted, kFailed };

struct NetworkStatus {
    StartState start = StartState::kNotStarted;
    double start_requested_at = 0.0;
    double started_at = 0.0;
    std::string consent;  // what the network was told of the player's consent; empty: nothing
    std::array<FormatStatus, 5> formats{};
    [[nodiscard]] const FormatStatus& format(AdFormat f) const { return formats[static_cast<int>(f)]; }
};

// The ad layer's record of its mediation: per network its start and consent, per format
// the state of its ad (loading, ready, showing, failed with a retry due), its age and this
// run's counts. Every change is also written to the ad journal when one is set. Times are
// real seconds of the run, passed in by the caller. Main thread only; no scene needed.
class MediationTracker {
public:
    void set_journal(AdJournal* journal) { journal_ = journal; }

    // --- Start and consent ------------------------------------------------------------
    void start_requested(AdNetwork network, double now);
    void started(AdNetwork network, bool ok, double now);
    void consent_sent(AdNetwork network, const std::string& what);
    // The run's ad settings: test mode and each network's switch (in kAdNetworks' order).
    void settings(bool test_mode, const std::array<bool, 5>& enabled, double now);
    // One entry per network of the consent it got in this run: the player's answer, its
    // switch, and what consent_sent() recorded (nothing: null).
    void consent_given(bool agreed, const std::array<bool, 5>& enabled, double now);

    // --- Loads --------------------------------------------------------------------------
    // A load was started (cancels a retry that was due).
    void requested(AdNetwork network, AdFormat format, const std::string& placement, double now);
    // Resets the retry delay.
    void filled(AdNetwork network, AdFormat format, double now);
    // Schedules the retry after retry_delay() of the failures in a row.
    void failed(AdNetwork network, AdFormat format, const std::string& reason, double now);
    // The loaded ad was dropped by its network before it was shown.
    void expired(AdNetwork network, AdFormat format, double now);

    // --- Shows --------------------------------------------------------------------------
    // A show was started (a full-screen ad is used up by it).
    void shown(AdNetwork network, AdFormat format, double now);
    // A full-screen ad closed (after its end, skipped, or failing to show); a banner hidden.
    void closed(AdNetwork network, AdFormat format, double now);
    void hidden(AdNetwork network, AdFormat format);
    void rewarded(AdNetwork network, double now);
    // What a show earned: `ecpm` US dollars per thousand; `test` a test ad (paid nothing by
    // a real network, so the figure is the simulation's estimate only).
    void paid(AdNetwork network, AdFormat format, double ecpm, bool test, double now);
    // The ad layer destroyed the format's held ad: it is neither ready nor showing.
    void torn_down(AdNetwork network, AdFormat format, double now);

    // A game break: an interstitial was asked for at `placement`.
    struct Break {
        AdPlacement placement = AdPlacement::kUnnamed;
        std::string first;
        std::string second;
        std::vector<std::string> ready;    // the networks with an interstitial ready
        std::vector<std::string> tried;    // the networks the chain looked at, in order
        std::optional<std::string> shown;  // the network whose interstitial showed
        double revenue = 0.0;              // what that show earned
        std::string skipped;               // why the break did not run ("unfocused"); empty: it ran
    };
    void game_break(const Break& b, double now);

    // The formats whose retry is due at `now`; each is taken (its retry is cleared), so the
    // caller makes the request.
    [[nodiscard]] std::vector<std::pair<AdNetwork, AdFormat>> take_due_retries(double now);
    // A retry that could not be made (the request did nothing): tried again after the cap.
    void retry_later(AdNetwork network, AdFormat format, double now);

    [[nodiscard]] const NetworkStatus& network(AdNetwork network) const {
        return networks_[static_cast<int>(network)];
    }
    [[nodiscard]] const FormatStatus& status(AdNetwork network, AdFormat format) const {
        return networks_[static_cast<int>(network)].format(format);
    }
    [[nodiscard]] int game_breaks() const { return breaks_; }
    [[nodiscard]] int skipped_breaks() const { return skipped_breaks_; }
    [[nodiscard]] bool test_mode() const { return test_mode_; }

private:
    FormatStatus& slot(AdNetwork network, AdFormat format) {
        return networks_[static_cast<int>(network)].formats[static_cast<int>(format)];
    }
    void journal(const char* event, AdNetwork network, AdFormat format, double now,
                 std::optional<double> latency = std::nullopt, const std::string& reason = "");

    std::array<NetworkStatus, 5> networks_{};
    AdJournal* journal_ = nullptr;
    int breaks_ = 0;
    int skipped_breaks_ = 0;
    bool test_mode_ = false;
};

}  // namespace convoy
