#include "app/ad_report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/mediation/mediation_tracker.h"
#include "app/app_options.h"
#include "platform/ad_sdks/ad_journal.h"

namespace convoy {

namespace {

using nlohmann::json;

// The networks and formats in the ad layer's order, by their journal names.
const std::vector<std::string> kNetworks = [] {
    std::vector<std::string> out;
    for (AdNetwork network : kAdNetworks) {
        out.emplace_back(network_key(network));
    }
    return out;
}();
const std::vector<std::string> kFormats = [] {
    std::vector<std::string> out;
    for (AdFormat format : kAdFormats) {
        out.emplace_back(format_key(format));
    }
    return out;
}();

// The network's title ("Unity Ads"); a name the ad layer does not know is shown as it is.
std::string title(const std::string& network) {
    for (AdNetwork n : kAdNetworks) {
        if (network == network_key(n)) {
            return network_title(n);
        }
    }
    return network;
}

int rank(const std::vector<std::string>& order, const std::string& name) {
    auto it = std::find(order.begin(), order.end(), name);
    return static_cast<int>(it - order.begin());
}

std::string text_of(const json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        out += (out.empty() ? "" : ", ") + title(n);
    }
    return out;
}

std::string percent(double fraction) {
    return fmt::format("{:.1f}%", fraction * 100.0);
}

double shows_per_break(const AdReportRow& row, int breaks) {
    return breaks > 0 ? static_cast<double>(row.shows) / breaks : 0.0;
}

// One horizontal bar chart: a label per bar, values from 0 to `max`, each bar in `colour`.
struct Bar {
    std::string label;
    double value = 0.0;
    std::string text;
    std::string colour;
};

std::string bar_chart(const std::string& name, const std::vector<Bar>& bars, double max) {
    constexpr int kLabel = 180;
    constexpr int kWidth = 250;
    constexpr int kRow = 22;
    const int height = static_cast<int>(bars.size()) * kRow + 10;
    std::string svg = fmt::format(
        "<svg class=\"chart\" role=\"img\" aria-label=\"{0}\" width=\"{1}\" height=\"{2}\" "
        "viewBox=\"0 0 {1} {2}\" xmlns=\"http://www.w3.org/2000/svg\">\n",
        escape(name), kLabel + kWidth + 90, height);
    int y = 5;
    for (const Bar& bar : bars) {
        const double fraction = max > 0.0 ? std::clamp(bar.value / max, 0.0, 1.0) : 0.0;
        const int w = static_cast<int>(std::lround(fraction * kWidth));
        svg += fmt::format(
            "<text x=\"{0}\" y=\"{1}\" text-anchor=\"end\" font-size=\"13\">{2}</text>"
            "<rect class=\"bar\" x=\"{3}\" y=\"{4}\" width=\"{5}\" height=\"16\" fill=\"{6}\"/>"
            "<text x=\"{7}\" y=\"{1}\" font-size=\"12\">{8}</text>\n",
            kLabel - 8, y + 13, escape(bar.label), kLabel, y + 1, std::max(w, 1), bar.colour, kLabel + w + 6,
            escape(bar.text));
        y += kRow;
    }
    return svg + "</svg>\n";
}

}  // namespace

double AdReportRow::fill_rate() const {
    // Of the requests answered: one still on its way when the run ended is no miss.
    const int answered = fills + failures;
    return answered > 0 ? static_cast<double>(fills) / answered : 0.0;
}

double AdReportRow::latency_percentile(double p) const {
    if (latencies.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest value with at least p of the values at or below it.
    const auto n = static_cast<double>(sorted.size());
    const auto index = static_cast<std::size_t>(std::max(1.0, std::ceil(p * n)) - 1.0);
    return sorted[std::min(index, sorted.size() - 1)];
}

const AdReportRow* AdReport::find(const std::string& network, const std::string& format) const {
    for (const auto& row : rows) {
        if (row.network == network && row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

AdReport summarise_ad_journal(std::istream& in) {
    AdReport report;
    std::map<std::pair<std::string, std::string>, AdReportRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        const json entry = json::parse(line, nullptr, false);
        if (!entry.is_object() || !entry.contains("event")) {
            ++report.unreadable_lines;
            continue;
        }
        const std::string event = text_of(entry, "event");
        if (event == "run") {
            ++report.runs;
            continue;
        }
        if (event == "break") {
            ++report.breaks;
            const json& shown = entry.contains("shown") ? entry["shown"] : json();
            std::vector<std::string> ready;
            if (entry.contains("ready") && entry["ready"].is_array()) {
                for (const auto& r : entry["ready"]) {
                    if (r.is_string()) {
                        ready.push_back(r.get<std::string>());
                    }
                }
            }
            if (shown.is_null() && !ready.empty()) {
                report.misses.push_back(MissedBreak{std::max(1, report.runs), entry.value("t", 0.0),
                                                    text_of(entry, "first"), text_of(entry, "second"),
                                                    ready});
            }
            continue;
        }
        const std::string network = text_of(entry, "network");
        const std::string format = text_of(entry, "format");
        if (network.empty() || format.empty()) {
            continue;  // network-wide entries (start, started)
        }
        AdReportRow& row = rows[{network, format}];
        row.network = network;
        row.format = format;
        const bool has_latency = entry.contains("latency") && entry["latency"].is_number();
        if (event == "request") {
            ++row.requests;
        } else if (event == "fill" || event == "fail") {
            ++(event == "fill" ? row.fills : row.failures);
            if (has_latency) {
                row.latencies.push_back(entry["latency"].get<double>());
            }
        } else if (event == "show") {
            ++row.shows;
        } else if (event == "expire") {
            ++row.expiries;
        }
    }
    report.runs = std::max(report.runs, rows.empty() && report.breaks == 0 ? 0 : 1);
    for (auto& [key, row] : rows) {
        report.rows.push_back(std::move(row));
    }
    std::sort(report.rows.begin(), report.rows.end(), [](const AdReportRow& a, const AdReportRow& b) {
        const int na = rank(kNetworks, a.network);
        const int nb = rank(kNetworks, b.network);
        return na != nb ? na < nb : rank(kFormats, a.format) < rank(kFormats, b.format);
    });
    return report;
}

std::string ad_report_text(const AdReport& report, const std::string& source) {
    std::string out = fmt::format("Ad journal {}: {} run{}, {} game break{}, {} missed\n\n", source,
                                  report.runs, report.runs == 1 ? "" : "s", report.breaks,
                                  report.breaks == 1 ? "" : "s", report.misses.size());
    out += fmt::format("{:<11} {:<13} {:>8} {:>6} {:>6} {:>9} {:>6} {:>11} {:>9} {:>9}\n", "network",
                       "format", "requests", "fills", "fails", "fill rate", "shows", "shows/break",
                       "load p50", "load p95");
    for (const AdReportRow& row : report.rows) {
        out += fmt::format("{:<11} {:<13} {:>8} {:>6} {:>6} {:>9} {:>6} {:>11.2f} {:>8.2f}s {:>8.2f}s\n",
                           title(row.network), row.format, row.requests, row.fills, row.failures,
                           percent(row.fill_rate()), row.shows, shows_per_break(row, report.breaks),
                           row.latency_percentile(0.5), row.latency_percentile(0.95));
    }
    if (report.rows.empty()) {
        out += "(no ad requests in the journal)\n";
    }
    out += "\nMissed breaks (nothing shown although an interstitial was ready):\n";
    if (report.misses.empty()) {
        out += "  none\n";
    }
    for (const MissedBreak& miss : report.misses) {
        out += fmt::format("  run {}, {:.1f} s: asked {} then {}; ready: {}\n", miss.run, miss.t,
                           title(miss.first), title(miss.second), joined(miss.ready));
    }
    return out;
}

std::string ad_report_html(const AdReport& report, const std::string& source) {
    std::vector<Bar> fill;
    std::vector<Bar> shows;
    std::vector<Bar> latency;
    double max_shows = 0.0;
    double max_latency = 0.0;
    for (const AdReportRow& row : report.rows) {
        const std::string label = title(row.network) + " " + row.format;
        fill.push_back({label, row.fill_rate(), percent(row.fill_rate()), "#1f77b4"});
        const double per_break = shows_per_break(row, report.breaks);
        shows.push_back({label, per_break, fmt::format("{:.2f} ({})", per_break, row.shows), "#2ca02c"});
        max_shows = std::max(max_shows, per_break);
        const double p50 = row.latency_percentile(0.5);
        const double p95 = row.latency_percentile(0.95);
        latency.push_back({label + " p50", p50, fmt::format("{:.2f} s", p50), "#ff7f0e"});
        latency.push_back({label + " p95", p95, fmt::format("{:.2f} s", p95), "#d62728"});
        max_latency = std::max(max_latency, p95);
    }
    std::string table;
    for (const AdReportRow& row : report.rows) {
        table += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{:.2f}</td>"
            "<td>{:.2f} s</td><td>{:.2f} s</td></tr>\n",
            escape(title(row.network)), escape(row.format), row.requests, row.fills, row.failures,
            percent(row.fill_rate()), row.shows, shows_per_break(row, report.breaks),
            row.latency_percentile(0.5), row.latency_percentile(0.95));
    }
    std::string misses;
    for (const MissedBreak& miss : report.misses) {
        misses +=
            fmt::format("<li>run {}, {:.1f} s: asked {} then {}; ready: {}</li>\n", miss.run, miss.t,
                        escape(title(miss.first)), escape(title(miss.second)), escape(joined(miss.ready)));
    }
    if (misses.empty()) {
        misses = "<li>none</li>\n";
    }
    return fmt::format(
        R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Convoy ad report</title>
<style>
body {{ font-family: sans-serif; margin: 24px; color: #222; }}
table {{ border-collapse: collapse; margin: 12px 0 24px; }}
th, td {{ border: 1px solid #ccc; padding: 4px 10px; text-align: right; }}
th:nth-child(-n+2), td:nth-child(-n+2) {{ text-align: left; }}
h2 {{ margin-top: 28px; font-size: 18px; }}
.charts {{ display: flex; flex-wrap: wrap; gap: 24px; }}
</style></head>
<body>
<h1>Convoy ad report</h1>
<p>{} &mdash; {} run(s), {} game break(s), {} missed.</p>
<table><tr><th>Network</th><th>Format</th><th>Requests</th><th>Fills</th><th>Fails</th><th>Fill rate</th><th>Shows</th>
<th>Shows per break</th><th>Load p50</th><th>Load p95</th></tr>
{}</table>
<div class="charts">
<div><h2>Fill rate</h2>
{}</div>
<div><h2>Shows per game break</h2>
{}</div>
<div><h2>Load latency (median, p95)</h2>
{}</div>
</div>
<h2>Missed breaks (nothing shown although an interstitial was ready)</h2>
<ul>
{}</ul>
</body></html>
)",
        escape(source), report.runs, report.breaks, report.misses.size(), table,
        bar_chart("Fill rate", fill, 1.0), bar_chart("Shows per game break", shows, max_shows),
        bar_chart("Load latency", latency, max_latency), misses);
}

int run_report_command(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Summarise the ad journal (ads.jsonl) of a data directory", "convoy report"};
    app.require_subcommand(1);
    CLI::App* ads = app.add_subcommand("ads",
                                       "per network and format: requests, fill rate, shows, shows per "
                                       "game break, load latency, and the missed breaks");
    AppOptions options;
    std::string html;
    ads->add_option("--data-dir", options.data_dir, "the data directory whose ads.jsonl is read");
    ads->add_option("--html", html, "also write the report as a self-contained HTML page to FILE");
    try {
        // argv[1] is "report"; CLI11 parses from it as the program name.
        app.parse(argc - 1, argv + 1);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "convoy report: " << e.what() << " (see convoy report --help)\n";
        return 2;
    }
    const std::filesystem::path file = std::filesystem::path(resolve_data_dir(options)) / kAdJournalFile;
    std::ifstream in(file);
    if (!in) {
        err << "convoy report ads: no ad journal at " << file.string()
            << " (a run of the game writes it; --data-dir names another data directory)\n";
        return 1;
    }
    const AdReport report = summarise_ad_journal(in);
    if (report.unreadable_lines > 0) {
        err << "convoy report ads: " << file.string() << ": " << report.unreadable_lines
            << " line(s) are no journal entry and were skipped\n";
    }
    out << ad_report_text(report, file.string());
    if (!html.empty()) {
        std::ofstream page(html, std::ios::trunc);
        page << ad_report_html(report, file.string());
        page.flush();
        if (!page) {
            err << "convoy report ads: --html " << html << " cannot be written\n";
            return 1;
        }
        out << "HTML report written to " << html << "\n";
    }
    return 0;
}

}  // namespace convoy
