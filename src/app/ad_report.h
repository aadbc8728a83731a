#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace convoy {

// One network and format of the ad journal, summed over every run in it.
struct AdReportRow {
    std::string network;  // "admob", ...
    std::string format;   // "banner", "mrec", "interstitial", "rewarded", "native"
    int requests = 0;
    int fills = 0;
    int failures = 0;
    int shows = 0;
    int expiries = 0;
    std::vector<double> latencies;  // real seconds from request to fill or failure
    // Fills per answered request (filled or failed; 0 without any).
    [[nodiscard]] double fill_rate() const;
    // The median and the 95th percentile of the load latency (nearest rank); 0 without any.
    [[nodiscard]] double latency_percentile(double p) const;
};

// A game break at which nothing was shown although some network had an interstitial ready.
struct MissedBreak {
    int run = 1;
    double t = 0.0;  // real seconds into its run
    std::string first;
    std::string second;
    std::vector<std::string> ready;
};

struct AdReport {
    int runs = 0;
    int breaks = 0;
    std::vector<AdReportRow> rows;  // networks in the ad layer's order, then formats
    std::vector<MissedBreak> misses;
    int unreadable_lines = 0;  // lines that are no JSON object (a torn last line, say)
    [[nodiscard]] const AdReportRow* find(const std::string& network, const std::string& format) const;
};

// Reads an ad journal (ads.jsonl, one JSON object per line).
[[nodiscard]] AdReport summarise_ad_journal(std::istream& in);

// The table: per network and format the requests, fill rate, shows, shows per game break and
// the median and p95 load latency, then the missed breaks.
[[nodiscard]] std::string ad_report_text(const AdReport& report, const std::string& source);
// The same as one self-contained HTML page with inline SVG charts (no outside files).
[[nodiscard]] std::string ad_report_html(const AdReport& report, const std::string& source);

// `convoy report ads [--data-dir DIR] [--html FILE]` (argv[0] is "convoy", argv[1] "report").
// Exit codes: 0 done, 2 bad arguments, 1 a journal or page that cannot be read or written.
int run_report_command(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace convoy
