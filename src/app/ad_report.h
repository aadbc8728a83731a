#pragma once

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace convoy {

// How the report reads the ad journal (ads.jsonl; its entries are described in
// docs/ad_journal.md):
// - A line is unusable, skipped whole and counted in `unreadable_lines`, when it is no JSON
//   object, has no `event` string, lacks a field its event needs (`t` on every entry but
//   `run`; `network` on entries about a network; `format` on entries about one ad; `value`
//   on `revenue`; `network` and `answer` on `consent`), or holds any field the report reads
//   with another type than the journal gives it (a number that is no finite number, a
//   `ready` that is no array of strings, a `shown` that is neither a string nor null...).
//   A line with one wrong field is not trusted for the rest of it either: a break whose
//   `ready` is damaged cannot say whether it was missed.
// - A field that is missing altogether and not needed (see above) reads as absent: older
//   journals have no `placement`, `tried`, `revenue` or `skipped` on a break ("unnamed", none,
//   0, not skipped) and no `settings`, `consent` or `revenue` entries.
// - A break with `skipped` counts as skipped only: whatever its `ready` and `shown` say, it is
//   neither filled, shown nor missed.
// - An entry whose `event` the report does not know (a newer game's) is passed over and not
//   counted as unusable.
// - Every string read from the journal is printable: C0 controls, DEL, the C1 range and
//   bytes that are not UTF-8 are each replaced with '?', in the text and in the page.

// One network and format of the ad journal, summed over every run in it.
struct AdReportRow {
    std::string network;  // "admob", ...
    std::string format;   // "banner", "mrec", "interstitial", "rewarded", "native"
    int requests = 0;
    int fills = 0;
    int failures = 0;
    int shows = 0;
    int expiries = 0;
    std::vector<double> latencies;       // real seconds from request to fill or failure
    std::vector<double> on_screen;       // real seconds each closed ad was on screen (`close`)
    std::map<std::string, int> reasons;  // failures by the network's reason ("" when none given)
    double revenue = 0.0;                // US dollars, the sum of the `revenue` entries' `value`
    int paid_shows = 0;                  // `revenue` entries
    // Fills per answered request (filled or failed; 0 without any).
    [[nodiscard]] double fill_rate() const;
    // The median and the 95th percentile of the load latency (nearest rank); 0 without any.
    [[nodiscard]] double latency_percentile(double p) const;
    // The median seconds on screen (nearest rank); 0 without any close.
    [[nodiscard]] double median_on_screen() const;
    // US dollars per thousand shows that earned revenue; 0 without any.
    [[nodiscard]] double ecpm() const;
};

// A game break at which nothing was shown although some network had an interstitial ready.
struct MissedBreak {
    int run = 1;
    double t = 0.0;  // real seconds into its run
    std::string first;
    std::string second;
    std::vector<std::string> ready;
};

// One game break as the journal has it (for the waterfall of the last breaks).
struct GameBreak {
    int run = 1;
    double t = 0.0;                     // real seconds into its run
    std::string placement = "unnamed";  // where in the game
    std::string first;
    std::string second;
    std::vector<std::string> ready;
    std::vector<std::string> tried;    // in the chain's order; empty in older journals
    std::optional<std::string> shown;  // the network that showed, none when nothing did
    std::string skipped;               // why the break did not run ("unfocused"); empty: it ran
    double revenue = 0.0;              // US dollars
    [[nodiscard]] bool filled() const { return skipped.empty() && !ready.empty(); }
    [[nodiscard]] bool missed() const { return filled() && !shown; }
};

// The game breaks of one placement ("main_menu", ...; "unnamed" for breaks without one).
struct PlacementRow {
    std::string placement;
    int breaks = 0;
    int filled = 0;        // breaks that ran with some interstitial ready
    int shown = 0;         // breaks at which an interstitial showed
    int missed = 0;        // filled, yet nothing showed
    int skipped = 0;       // breaks that did not run (neither filled, shown nor missed)
    double revenue = 0.0;  // US dollars, the sum of the breaks' `revenue`
};

// What one network was told of the consent in a run (`consent` entries).
struct ConsentRow {
    std::string network;
    std::string answer;               // "agree", "decline"
    std::optional<bool> enabled;      // none: not in the entry
    bool sent_recorded = false;       // false: the entry has no `sent`
    std::optional<std::string> sent;  // none (with sent_recorded): nothing was sent
};

struct AdReport {
    // The waterfall keeps this many of the latest breaks.
    static constexpr std::size_t kRecentBreaks = 15;

    int runs = 0;
    int breaks = 0;          // every game break, skipped ones included
    int skipped_breaks = 0;  // breaks that did not run (no one would have seen the ad)
    // The breaks that ran: what shows per break are counted against.
    [[nodiscard]] int breaks_run() const { return breaks - skipped_breaks; }
    std::vector<AdReportRow> rows;  // networks in the ad layer's order, then formats
    std::vector<MissedBreak> misses;
    std::vector<PlacementRow> placements;  // the game's placements in their order, then others by name
    std::vector<GameBreak> recent_breaks;  // the last kRecentBreaks breaks, the latest last
    std::vector<ConsentRow> consent;       // of the last run with `consent` entries
    int consent_run = 0;                   // that run (1-based); 0: no run has any
    int runs_agreed = 0;                   // runs whose `consent` entries answer "agree"
    int runs_declined = 0;                 // ... "decline"
    int runs_with_settings = 0;            // runs with a usable `settings` entry giving `test_mode`
    int runs_in_test_mode = 0;             // of those, the runs whose `test_mode` is true
    int unreadable_lines = 0;              // lines skipped (see the top of this file)
    std::vector<std::string> problems;     // the first few of them: "line N: what is wrong"
    [[nodiscard]] const AdReportRow* find(const std::string& network, const std::string& format) const;
    [[nodiscard]] const PlacementRow* find_placement(const std::string& placement) const;
    // US dollars over every network and format.
    [[nodiscard]] double total_revenue() const;
};

// Reads an ad journal (ads.jsonl, one JSON object per line). Never throws on its content.
[[nodiscard]] AdReport summarise_ad_journal(std::istream& in);

// `text` with every C0 control, DEL, C1 control and byte that is not UTF-8 replaced by '?'.
[[nodiscard]] std::string printable(const std::string& text);

// The table: per network and format the requests, fill rate, shows, shows per game break and
// the median and p95 load latency, then the missed breaks, the breaks by placement, the last
// breaks, the failure reasons, the time on screen and revenue, the consent and the test mode.
[[nodiscard]] std::string ad_report_text(const AdReport& report, const std::string& source);
// The same as one self-contained HTML page with inline SVG charts (no outside files). The page
// names the journal by its file name only (`source`'s last part), never its directories.
[[nodiscard]] std::string ad_report_html(const AdReport& report, const std::string& source);

// `convoy report ads [--data-dir DIR] [--html FILE]` (argv[0] is "convoy", argv[1] "report").
// Exit codes: 0 done, 2 bad arguments, 1 a journal or page that cannot be read or written
// (a journal that is missing, unreadable, or no regular file: a directory, a FIFO, a socket
// or a device is refused at once, without waiting for a writer).
int run_report_command(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace convoy
