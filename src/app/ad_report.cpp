/*
 * Turns the ad journal, one JSON object per line, into a summary printed as text and, on request,
 * written as an HTML page. run_report_command() loads the file, summarise_ad_journal() feeds it
 * line by line to read_line(), which adds to a Tally, and finish() moves the sums into the report
 * in a fixed order. Lines must come in journal order, because an entry belongs to the run counted
 * so far. A malformed line adds nothing to the sums. The text and the page only read the finished
 * report and share their wording helpers, so that both say the same.
 */
#include "app/ad_report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "ads/mediation/mediation_tracker.h"
#include "app/app_options.h"
#include "platform/ad_sdks/ad_journal.h"

namespace convoy {

namespace {

using nlohmann::json;

// The networks and formats in the ad layer's order, by their journal names.
const std::vector<std::string> kNetworks = [] {
    // Built from the ad layer's own list, so a network added there gets its place here too. The
    // position in this list is the sort rank that finish() uses.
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
// The game's break placements in a fixed order, the main menu first; "unnamed" (older journals) last.
const std::vector<std::string> kPlacements{"main_menu", "exit", "level_selection", "pause",
                                           "win",       "fail", "ad_test_panel",   "unnamed"};

// Problems kept for the message on stderr; the rest are only counted.
constexpr std::size_t kProblemsShown = 5;

// The network's title ("Unity Ads"); a name the ad layer does not know is shown as it is.
std::string title(const std::string& network) {
    // A linear search by journal key. The result can be a name taken straight from the journal,
    // which is why the page escapes titles as well.
    for (AdNetwork n : kAdNetworks) {
        if (network == network_key(n)) {
            return network_title(n);
        }
    }
    return network;
}

// A name that is not in the list gets the list's size, so it sorts behind every known one.
int rank(const std::vector<std::string>& order, const std::string& name) {
    auto it = std::find(order.begin(), order.end(), name);
    return static_cast<int>(it - order.begin());
}

// Makes journal text fit for HTML content and for quoted attributes, which is why both kinds of
// quote are replaced. Each input character is looked at once, so the "&" of an entity just written
// is not escaped again: "<b>" becomes "&lt;b&gt;".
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
            case '\'':
                out += "&#39;";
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

// Takes a fraction, not a percentage: 0.6667 gives "66.7%".
std::string percent(double fraction) {
    return fmt::format("{:.1f}%", fraction * 100.0);
}

// Four decimals, because a single show earns little: at an eCPM of $5 it is $0.0050.
std::string dollars(double value) {
    return fmt::format("${:.4f}", value);
}

std::string plural(int n, const char* word) {
    return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
}

// The caller chooses which breaks count. Without any the result is 0 instead of a division by
// zero.
double shows_per_break(const AdReportRow& row, int breaks) {
    return breaks > 0 ? static_cast<double>(row.shows) / breaks : 0.0;
}

// Nearest rank: the smallest value with at least p of the values at or below it; 0 for none.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    // `values` was passed by value, so sorting it leaves the row's own list in the order it was
    // read.
    std::sort(values.begin(), values.end());
    const auto n = static_cast<double>(values.size());
    // For the median of four values ceil(0.5 * 4) is 2, so index 1, the lower of the two middle
    // ones, is taken and nothing is averaged. For the 95th percentile of five, ceil(4.75) is 5 and
    // index 4 is the largest. The max keeps p = 0 from giving index -1, and the min below keeps
    // rounding from running past the end.
    const auto index = static_cast<std::size_t>(std::max(1.0, std::ceil(p * n)) - 1.0);
    return values[std::min(index, values.size() - 1)];
}

// ---- Reading one entry ----------------------------------------------------------------

const char* kind_of(const json& value) {
    // The words fit into the problem messages of Fields, as in "\"t\" is a string, not a finite
    // number".
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "no value";
    }
}

// Reads the fields of one journal entry. The first field that is wrong (or missing and
// needed) is kept as the problem; once there is one, the entry is not used at all.
class Fields {
public:
    // Keeps a reference, so the parsed entry has to outlive this object.
    explicit Fields(const json& entry) : entry_(entry) {}

    // Empty as long as all fields read so far were fine. The readers return nothing both for an
    // absent optional field and for a wrong one, so callers have to check this before they use
    // what they read.
    [[nodiscard]] const std::string& problem() const { return problem_; }

    std::optional<std::string> text(const char* key, bool needed = false) {
        const json* value = find(key, needed);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_string()) {
            wrong(key, *value, "a string");
            return std::nullopt;
        }
        // Text is cleaned here, on its way in, so the sums, tables and messages built from it hold
        // no control characters or broken UTF-8.
        return printable(value->get<std::string>());
    }

    // A string or null; `present` says whether the key is there at all.
    std::optional<std::string> text_or_null(const char* key, bool* present = nullptr) {
        const json* value = find(key, false);
        // Set before the null check, so a key holding null counts as present. The consent rows
        // need this to tell "nothing sent" from "not recorded".
        if (present != nullptr) {
            *present = value != nullptr;
        }
        if (value == nullptr || value->is_null()) {
            return std::nullopt;
        }
        if (!value->is_string()) {
            wrong(key, *value, "a string or null");
            return std::nullopt;
        }
        return printable(value->get<std::string>());
    }

    std::optional<double> number(const char* key, bool needed = false) {
        const json* value = find(key, needed);
        if (value == nullptr) {
            return std::nullopt;
        }
        // The type is tested first, because get<double>() throws on a string or an object.
        if (!value->is_number() || !std::isfinite(value->get<double>())) {
            wrong(key, *value, "a finite number");
            return std::nullopt;
        }
        return value->get<double>();
    }

    std::optional<bool> flag(const char* key) {
        const json* value = find(key, false);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Only a JSON true or false passes; 0, 1 or "true" are reported as wrong.
        if (!value->is_boolean()) {
            wrong(key, *value, "true or false");
            return std::nullopt;
        }
        return value->get<bool>();
    }

    // An array of strings; empty when the key is missing.
    std::vector<std::string> texts(const char* key) {
        std::vector<std::string> out;
        const json* value = find(key, false);
        if (value == nullptr) {
            return out;
        }
        if (!value->is_array()) {
            wrong(key, *value, "an array of strings");
            return out;
        }
        // One item that is no string makes the whole array a problem. The partial list is dropped,
        // and read_line() then rejects the entry.
        for (const json& item : *value) {
            if (!item.is_string()) {
                if (problem_.empty()) {
                    problem_ = fmt::format("\"{}\" holds {}, not only strings", key, kind_of(item));
                }
                return {};
            }
            out.push_back(printable(item.get<std::string>()));
        }
        return out;
    }

private:
    // Null means that the key is absent, which is a problem only when it is needed. A key holding
    // JSON null is found, and the type check of most readers then turns it down.
    const json* find(const char* key, bool needed) {
        auto it = entry_.find(key);
        if (it == entry_.end()) {
            if (needed && problem_.empty()) {
                problem_ = fmt::format("no \"{}\"", key);
            }
            return nullptr;
        }
        return &*it;
    }

    void wrong(const char* key, const json& value, const char* expected) {
        // The first problem is kept; later ones in the same entry do not replace it.
        if (problem_.empty()) {
            problem_ = fmt::format("\"{}\" is {}, not {}", key, kind_of(value), expected);
        }
    }

    const json& entry_;
    std::string problem_;
};

// Events about one ad (network and format needed) and about one network (network needed).
bool is_ad_event(const std::string& event) {
    // Anything not named here, in is_network_event() or in read_line() itself is passed over as
    // unknown, so a new ad event has to be added to this list before it can be counted.
    static const std::array<const char*, 9> kAdEvents{"request", "fill",  "fail",   "expire",  "show",
                                                      "revenue", "close", "reward", "teardown"};
    return std::find(kAdEvents.begin(), kAdEvents.end(), event) != kAdEvents.end();
}
bool is_network_event(const std::string& event) {
    return event == "start" || event == "started" || event == "start_failed";
}

// Everything summed while the journal is read; turned into the report at its end.
struct Tally {
    explicit Tally(AdReport& into) : report(into) {}
    // The caller's report. read_line() adds its plain counters here directly, while what needs
    // sorting waits in the maps below until finish().
    AdReport& report;
    // Set once a line has been used. It lets finish() count one run for a journal that has entries
    // but no "run" line.
    bool any_entry = false;
    // Keyed by network and format.
    std::map<std::pair<std::string, std::string>, AdReportRow> rows;
    std::map<std::string, PlacementRow> placements;
    std::map<int, bool> test_mode;                   // by run
    std::map<int, std::vector<ConsentRow>> consent;  // by run
    std::vector<GameBreak> breaks;                   // the latest kRecentBreaks

    // Entries ahead of the first "run" line belong to run 1, together with those that follow that
    // line. The result is therefore never 0, which leaves 0 free to mean "no run" in the report's
    // consent_run.
    [[nodiscard]] int run() const { return std::max(1, report.runs); }

    // Creates the row on its first mention, so call it only once the entry has passed its checks;
    // a rejected line would otherwise leave an empty row in the report.
    AdReportRow& row(const std::string& network, const std::string& format) {
        AdReportRow& r = rows[{network, format}];
        r.network = network;
        r.format = format;
        return r;
    }
};

// Reads one line into the tally; what is wrong with it, empty when it was used.
std::string read_line(const std::string& line, Tally& tally) {
    // The false turns exceptions off: bad input comes back as a discarded value, so a line cut
    // short in the middle of a write costs only itself.
    const json entry = json::parse(line, nullptr, false);
    if (entry.is_discarded()) {
        return "not JSON";
    }
    if (!entry.is_object()) {
        return fmt::format("{}, not a JSON object", kind_of(entry));
    }
    Fields fields(entry);
    const std::optional<std::string> event_field = fields.text("event", true);
    if (!event_field) {
        return fields.problem();
    }
    const std::string& event = *event_field;
    AdReport& report = tally.report;
    // Handled before the time is read, so a "run" line needs no "t". It moves every later entry on
    // to the next run.
    if (event == "run") {
        ++report.runs;
        tally.any_entry = true;
        return {};
    }
    // Needed by every kind of entry counted below, though only a break keeps the value. A missing
    // time is merely noted here, and each branch returns it with its own check of problem().
    const std::optional<double> t = fields.number("t", true);
    if (event == "break") {
        GameBreak b;
        b.run = tally.run();
        b.t = t.value_or(0.0);
        const std::optional<std::string> placement = fields.text("placement");
        // A missing and an empty placement both go under "unnamed", the last name in kPlacements.
        b.placement = placement && !placement->empty() ? *placement : "unnamed";
        b.first = fields.text("first").value_or("");
        b.second = fields.text("second").value_or("");
        b.ready = fields.texts("ready");
        b.tried = fields.texts("tried");
        b.shown = fields.text_or_null("shown");
        b.revenue = fields.number("revenue").value_or(0.0);
        b.skipped = fields.text("skipped").value_or("");
        // All fields are read before this check and nothing is counted ahead of it, so a faulty
        // entry cannot leave half its numbers in the sums.
        if (!fields.problem().empty()) {
            return fields.problem();
        }
        tally.any_entry = true;
        if (!b.skipped.empty()) {
            // A break that did not run has nothing to say about fill or shows.
            b.ready.clear();
            b.shown.reset();
        }
        ++report.breaks;
        report.skipped_breaks += b.skipped.empty() ? 0 : 1;
        // The counters below are taken after a skipped break has lost its ready list and its shown
        // network, so they have to stay behind that step.
        PlacementRow& p = tally.placements[b.placement];
        p.placement = b.placement;
        ++p.breaks;
        p.filled += b.filled() ? 1 : 0;
        p.shown += b.shown ? 1 : 0;
        p.missed += b.missed() ? 1 : 0;
        p.skipped += b.skipped.empty() ? 0 : 1;
        p.revenue += b.revenue;
        // The misses are kept for the whole journal, unlike the breaks below, of which only the
        // latest stay.
        if (b.missed()) {
            report.misses.push_back(MissedBreak{b.run, b.t, b.first, b.second, b.ready});
        }
        // Moves `b` away, so everything that reads it has to come before this line.
        tally.breaks.push_back(std::move(b));
        // Drops the oldest from the front once the limit is passed, which leaves the list oldest
        // first, as the waterfall prints it.
        if (tally.breaks.size() > AdReport::kRecentBreaks) {
            tally.breaks.erase(tally.breaks.begin());
        }
        return {};
    }
    if (event == "settings") {
        const std::optional<bool> test_mode = fields.flag("test_mode");
        if (!fields.problem().empty()) {
            return fields.problem();
        }
        tally.any_entry = true;
        // Without the flag nothing is stored, and the run later counts among those with no test
        // mode recorded. With several settings entries in one run, the last one holds.
        if (test_mode) {
            tally.test_mode[tally.run()] = *test_mode;
        }
        return {};
    }
    if (event == "consent") {
        ConsentRow c;
        c.network = fields.text("network", true).value_or("");
        c.answer = fields.text("answer", true).value_or("");
        c.enabled = fields.flag("enabled");
        // Three cases are kept apart: a string was sent, null says nothing was, and a missing key
        // leaves sent_recorded false.
        c.sent = fields.text_or_null("sent", &c.sent_recorded);
        if (!fields.problem().empty()) {
            return fields.problem();
        }
        tally.any_entry = true;
        std::vector<ConsentRow>& run = tally.consent[tally.run()];
        // One row per network and run. A later entry for the same network replaces the earlier one
        // in its place, so the report shows the last answer given in that run.
        auto same = std::find_if(run.begin(), run.end(),
                                 [&c](const ConsentRow& r) { return r.network == c.network; });
        if (same != run.end()) {
            *same = std::move(c);
        } else {
            run.push_back(std::move(c));
        }
        return {};
    }
    if (is_network_event(event)) {
        // These reads are made for their checks alone. Network starts have no column in the
        // report, but a malformed one is still reported, and a good one marks the journal as used.
        fields.text("network", true);
        fields.number("latency");
        if (!fields.problem().empty()) {
            return fields.problem();
        }
        tally.any_entry = true;
        return {};
    }
    if (!is_ad_event(event)) {
        return {};  // a newer game's entry: nothing the report knows how to count
    }
    const std::string network = fields.text("network", true).value_or("");
    const std::string format = fields.text("format", true).value_or("");
    const std::optional<double> latency = fields.number("latency");
    // Read for failures only, so a "reason" of some other type in another event is not held
    // against it.
    const std::optional<std::string> reason = event == "fail" ? fields.text("reason") : std::nullopt;
    std::optional<double> value;
    if (event == "revenue") {
        value = fields.number("value", true);
        // The next three are checked and then dropped: the report works out its eCPM from the
        // summed values, not from the figure in the entry.
        fields.number("ecpm");
        fields.text("currency");
        fields.flag("test");
    }
    if (!fields.problem().empty()) {
        return fields.problem();
    }
    tally.any_entry = true;
    // Also makes a row for events that no branch below counts, such as "reward" or "teardown", so
    // that network and format appear with zeros if nothing else is known of them.
    AdReportRow& row = tally.row(network, format);
    if (event == "request") {
        ++row.requests;
    } else if (event == "fill" || event == "fail") {
        // Fills and failures share one latency list, so the load percentiles tell how long an
        // answer took, whichever way it went. An entry without a latency is counted but adds no
        // sample.
        ++(event == "fill" ? row.fills : row.failures);
        if (latency) {
            row.latencies.push_back(*latency);
        }
        if (event == "fail") {
            // A failure without a reason is filed under the empty string, which reason_text() puts
            // into words.
            ++row.reasons[reason.value_or("")];
        }
    } else if (event == "show") {
        ++row.shows;
    } else if (event == "expire") {
        ++row.expiries;
    } else if (event == "close") {
        // On a close the latency is the time the ad was on screen, so it goes to a list of its own
        // and stays out of the load times.
        if (latency) {
            row.on_screen.push_back(*latency);
        }
    } else if (event == "revenue") {
        // Paid shows are counted from the revenue entries and apart from the shows, because a show
        // may come without one. The eCPM divides by the paid ones.
        row.revenue += value.value_or(0.0);
        ++row.paid_shows;
    }
    return {};
}

// The tally's sums in the report's order.
void finish(Tally& tally) {
    AdReport& report = tally.report;
    // An empty journal stays at 0 runs; entries without any "run" line make it 1, in step with
    // Tally::run().
    report.runs = std::max(report.runs, tally.any_entry ? 1 : 0);
    // The rows are moved out, so a tally can be finished only once.
    for (auto& [key, row] : tally.rows) {
        report.rows.push_back(std::move(row));
    }
    // By network first, then by format within it, both in the ad layer's order and not by name.
    std::sort(report.rows.begin(), report.rows.end(), [](const AdReportRow& a, const AdReportRow& b) {
        const int na = rank(kNetworks, a.network);
        const int nb = rank(kNetworks, b.network);
        return na != nb ? na < nb : rank(kFormats, a.format) < rank(kFormats, b.format);
    });
    for (auto& [name, row] : tally.placements) {
        report.placements.push_back(std::move(row));
    }
    // The map has the others by name already; a stable sort keeps them so behind the game's own.
    std::stable_sort(report.placements.begin(), report.placements.end(),
                     [](const PlacementRow& a, const PlacementRow& b) {
                         return rank(kPlacements, a.placement) < rank(kPlacements, b.placement);
                     });
    report.recent_breaks = std::move(tally.breaks);
    // Holds one value per run, so a run with several settings entries counts once.
    for (const auto& [run, on] : tally.test_mode) {
        ++report.runs_with_settings;
        report.runs_in_test_mode += on ? 1 : 0;
    }
    // A run's key is created only when its first row is added right after, so front() below always
    // finds one.
    for (const auto& [run, rows] : tally.consent) {
        // One answer per run: the dialog is answered once, every network is told the same.
        const std::string& answer = rows.front().answer;
        // An answer other than these two words counts in neither total, though its rows are still
        // listed.
        report.runs_agreed += answer == "agree" ? 1 : 0;
        report.runs_declined += answer == "decline" ? 1 : 0;
    }
    if (!tally.consent.empty()) {
        // The map is ordered by run number, so its last element is the latest run with consent
        // entries. Only that run's rows are listed; the earlier ones live on in the two totals.
        auto last = std::prev(tally.consent.end());
        report.consent_run = last->first;
        report.consent = std::move(last->second);
        std::stable_sort(report.consent.begin(), report.consent.end(),
                         [](const ConsentRow& a, const ConsentRow& b) {
                             return rank(kNetworks, a.network) < rank(kNetworks, b.network);
                         });
    }
}

}  // namespace

// Walks the text as UTF-8, copies each valid character whole and puts a '?' in place of everything
// else. The result is valid UTF-8 without control characters, so it fits on one table line and
// into the page, which declares that encoding.
std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            // Tabs and line breaks count as control characters too, so a value from the journal
            // cannot break a table row.
            out += lead < 0x20 || lead == 0x7f ? '?' : static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        char32_t smallest = 0;  // below it the sequence is an overlong form
        // The top bits of the first byte give the length, and the rest are the first bits of the
        // code. A byte matching none of the three forms, such as a continuation byte on its own,
        // leaves the length at 0.
        if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
            smallest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
            smallest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        // The bounds are settled before any following byte is read, so a sequence cut off at the
        // end of the text is invalid and is not read past the end.
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            // Each following byte has to start with the bits 10 and adds six bits. For C3 A9 the
            // lead leaves 3, and 3 * 64 + 0x29 is 0xE9.
            valid = (bytes[i + k] & 0xc0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3f);
        }
        // Well-formed bits can still be no character. C0 AF decodes to 0x2F, below the 0x80 that
        // two bytes must reach; surrogates and codes above 0x10FFFF are turned down as well.
        valid = valid && code >= smallest && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        if (!valid) {
            // Each stray byte on its own: the next one may start a valid character.
            out += '?';
            ++i;
            continue;
        }
        // A valid sequence gets one '?' for all its bytes: C2 85 becomes a single mark.
        if (code <= 0x9f) {
            out += '?';  // a C1 control
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

double AdReportRow::fill_rate() const {
    // Of the requests answered: one still on its way when the run ended is no miss.
    const int answered = fills + failures;
    // With 6 requests, 3 fills and 1 failure this is 3 / 4, or 0.75, and not 0.5. With no answer
    // at all it is 0.
    return answered > 0 ? static_cast<double>(fills) / answered : 0.0;
}

// `p` is a fraction, 0.95 for the 95th percentile. A row without samples gives 0, which the tables
// print as a time of 0.00.
double AdReportRow::latency_percentile(double p) const {
    return percentile(latencies, p);
}

double AdReportRow::median_on_screen() const {
    return percentile(on_screen, 0.5);
}

double AdReportRow::ecpm() const {
    // Revenue per thousand paid shows: $0.02 from 4 of them is $5.00.
    return paid_shows > 0 ? 1000.0 * revenue / paid_shows : 0.0;
}

// Returns a pointer into `rows`, which holds only until that vector changes or the report goes
// away; null when the pair never appeared in the journal.
const AdReportRow* AdReport::find(const std::string& network, const std::string& format) const {
    for (const auto& row : rows) {
        if (row.network == network && row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

const PlacementRow* AdReport::find_placement(const std::string& placement) const {
    for (const auto& row : placements) {
        if (row.placement == placement) {
            return &row;
        }
    }
    return nullptr;
}

// Adds up the revenue entries by network and format. The revenue by placement comes from the break
// entries instead, so the two are separate sums.
double AdReport::total_revenue() const {
    double total = 0.0;
    for (const auto& row : rows) {
        total += row.revenue;
    }
    return total;
}

AdReport summarise_ad_journal(std::istream& in) {
    AdReport report;
    Tally tally(report);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted although they are skipped, so the number in a problem message
        // matches the one an editor shows.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const std::string problem = read_line(line, tally);
        if (!problem.empty()) {
            // Every bad line is counted, but only the first few are described, which keeps the
            // message short for a file that is no journal at all.
            ++report.unreadable_lines;
            if (report.problems.size() < kProblemsShown) {
                report.problems.push_back(fmt::format("line {}: {}", number, problem));
            }
        }
    }
    // Has to run before the report is returned: until then its rows, placements, consent and
    // recent breaks are still in the tally.
    finish(tally);
    return report;
}

namespace {

// ---- What the sections say, shared by the text and the page ---------------------------

// How a tried network fared at a break.
std::string fared(const GameBreak& b, const std::string& network) {
    // The shown network is tested first, because it may be in the ready list too. waterfall_html()
    // compares these words and uses two of them as style names, so changing one means changing the
    // page as well.
    if (b.shown && *b.shown == network) {
        return "shown";
    }
    return std::find(b.ready.begin(), b.ready.end(), network) != b.ready.end() ? "ready" : "not ready";
}

std::string outcome(const GameBreak& b) {
    // The skip comes first, as such a break has neither a shown network nor a ready list left to
    // describe.
    if (!b.skipped.empty()) {
        return "skipped: " + b.skipped;
    }
    if (b.shown) {
        return "shown by " + title(*b.shown);
    }
    return b.filled() ? "nothing shown (missed; ready: " + joined(b.ready) + ")" : "nothing shown";
}

std::string reason_text(const std::string& reason) {
    return reason.empty() ? "(no reason given)" : reason;
}

// The failure reasons of a row, most frequent first.
std::vector<std::pair<std::string, int>> sorted_reasons(const AdReportRow& row) {
    std::vector<std::pair<std::string, int>> out(row.reasons.begin(), row.reasons.end());
    // A stable sort, so reasons with equal counts keep the order in which the row holds them.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// Tells apart a journal that did not record what was sent, a recorded text and a recorded null.
std::string sent_text(const ConsentRow& c) {
    if (!c.sent_recorded) {
        return "not recorded";
    }
    return c.sent ? *c.sent : "nothing sent";
}

std::string enabled_text(const ConsentRow& c) {
    if (!c.enabled) {
        return "?";
    }
    return *c.enabled ? "on" : "off";
}

std::string consent_summary(const AdReport& report) {
    // Runs are numbered from 1, so 0 can only mean that no consent entry was read.
    if (report.consent_run == 0) {
        return "not recorded";
    }
    return fmt::format("agreed in {}, declined in {}; run {} (the last with consent entries) told:",
                       plural(report.runs_agreed, "run"), plural(report.runs_declined, "run"),
                       report.consent_run);
}

std::string test_mode_text(const AdReport& report) {
    const int on = report.runs_in_test_mode;
    const int recorded = report.runs_with_settings;
    if (recorded == 0) {
        return "not recorded";
    }
    // Compared with all runs, not just the recorded ones, so "every run" is said only when each of
    // them recorded the switch as on. The same holds for "off" below.
    if (on == report.runs) {
        return "on in every run";
    }
    if (on == 0 && recorded == report.runs) {
        return "off in every run";
    }
    // For 5 runs of which 4 recorded their settings and 2 had test ads on, this gives "on in 2 of
    // 5 runs (not recorded in 1)".
    std::string out = fmt::format("on in {} of {} runs", on, report.runs);
    if (recorded < report.runs) {
        out += fmt::format(" (not recorded in {})", report.runs - recorded);
    }
    return out;
}

constexpr const char* kTestModeNote =
    "The revenue is the simulation's estimate; test ads earn nothing on a real network.";

// The median time on screen ("-" without a close: an ad still up when the run ended says none).
std::string on_screen_text(const AdReportRow& row, const char* unit) {
    return row.on_screen.empty() ? "-" : fmt::format("{:.1f}{}", row.median_on_screen(), unit);
}

std::string ecpm_text(const AdReportRow& row) {
    // A dash and not $0.00, so that a row without paid shows is not taken for one that earned
    // nothing.
    return row.paid_shows > 0 ? fmt::format("${:.2f}", row.ecpm()) : "-";
}

int total_paid_shows(const AdReport& report) {
    int n = 0;
    for (const auto& row : report.rows) {
        n += row.paid_shows;
    }
    return n;
}

double total_ecpm(const AdReport& report) {
    const int paid = total_paid_shows(report);
    // Taken from the two totals, which weights each row by its paid shows. $0.02 from 4 and $0.01
    // from 1 have eCPMs of $5 and $10; together they give $0.03 from 5, or $6, not the average of
    // $7.50.
    return paid > 0 ? 1000.0 * report.total_revenue() / paid : 0.0;
}

// ---- Charts --------------------------------------------------------------------------

// One horizontal bar chart: a label per bar, values from 0 to `max`, each bar in `colour`. A
// bar with a `second` value is drawn as two thin bars, the second below in `second_colour`
// (the median and the 95th percentile on one row).
struct Bar {
    std::string label;
    double value = 0.0;
    // Printed beside the bar as it stands. It need not match `value`, which sets only the length.
    std::string text;
    std::string colour;
    double second = -1.0;  // negative: none
    std::string second_colour;
};

std::string bar_chart(const std::string& name, const std::vector<Bar>& bars, double max) {
    // Pixels: labels end at 150, bars take up to 160 more, and the 80 added to the width below
    // leave room for the value text behind a full bar. The height follows the number of bars, 76
    // for three.
    constexpr int kLabel = 150;
    constexpr int kWidth = 160;
    constexpr int kRow = 22;
    const int height = static_cast<int>(bars.size()) * kRow + 10;
    std::string svg = fmt::format(
        "<svg class=\"chart\" role=\"img\" aria-label=\"{0}\" width=\"{1}\" height=\"{2}\" "
        "viewBox=\"0 0 {1} {2}\" xmlns=\"http://www.w3.org/2000/svg\">\n",
        escape(name), kLabel + kWidth + 80, height);
    // Scales to the bar area: 0.75 of a maximum of 1.0 is 120 pixels. A maximum of 0, when all
    // values are 0, gives empty bars instead of a division by zero, and the clamp keeps a value
    // above the maximum inside the chart.
    const auto width = [max](double value) {
        const double fraction = max > 0.0 ? std::clamp(value / max, 0.0, 1.0) : 0.0;
        return static_cast<int>(std::lround(fraction * kWidth));
    };
    int y = 5;
    for (const Bar& bar : bars) {
        const int w = width(bar.value);
        const bool two = bar.second >= 0.0;
        const int w2 = two ? width(bar.second) : 0;
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\" font-size=\"12\">{}</text>",
                           kLabel - 8, y + 13, escape(bar.label));
        // At least one pixel wide, so a zero still shows where its bar starts. A paired bar is 8
        // high instead of 16, and its partner starts at y + 10, one pixel below it and still
        // inside the 22 pixel row.
        svg += fmt::format("<rect class=\"bar\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>",
                           kLabel, y + 1, std::max(w, 1), two ? 8 : 16, bar.colour);
        if (two) {
            svg +=
                fmt::format("<rect class=\"bar\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"8\" fill=\"{}\"/>",
                            kLabel, y + 10, std::max(w2, 1), bar.second_colour);
        }
        // Placed behind the longer of the two bars, so that neither runs through the text.
        svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"11\">{}</text>\n",
                           kLabel + std::max(w, w2) + 5, y + 13, escape(bar.text));
        y += kRow;
    }
    return svg + "</svg>\n";
}

// The placement chart's series: what it counts and its colour.
struct Series {
    const char* name;
    // A pointer to a member of PlacementRow, which lets one loop draw every counter.
    int PlacementRow::*count;
    const char* colour;
};
// The order here is the order of both the legend and the bars in a group. A further entry makes
// the groups taller by itself, but the legend's fixed steps of 80 pixels would then need a wider
// picture.
constexpr std::array<Series, 5> kPlacementSeries{{
    {"breaks", &PlacementRow::breaks, "#7f7f7f"},
    {"filled", &PlacementRow::filled, "#1f77b4"},
    {"shown", &PlacementRow::shown, "#2ca02c"},
    {"missed", &PlacementRow::missed, "#d62728"},
    {"skipped", &PlacementRow::skipped, "#9467bd"},
}};

// Per placement a group of thin bars, one per series, under a legend.
std::string placement_chart(const std::vector<PlacementRow>& rows) {
    constexpr int kLabel = 130;
    constexpr int kWidth = 260;
    constexpr int kBar = 7;
    constexpr int kLegend = 26;
    // Five series of 7 pixels with a gap of 1, and 10 between groups, make 50 per placement. Two
    // placements thus need 26 + 100 + 6 = 132 pixels of height.
    const int group = static_cast<int>(kPlacementSeries.size()) * (kBar + 1) + 10;
    const int height = kLegend + static_cast<int>(rows.size()) * group + 6;
    int max = 0;
    for (const PlacementRow& row : rows) {
        // The number of breaks is a large enough scale for all series, because each break adds at
        // most one to each of the other counters.
        max = std::max(max, row.breaks);
    }
    std::string svg = fmt::format(
        "<svg class=\"chart\" role=\"img\" aria-label=\"Game breaks by placement\" width=\"{0}\" "
        "height=\"{1}\" viewBox=\"0 0 {0} {1}\" xmlns=\"http://www.w3.org/2000/svg\">\n",
        kLabel + kWidth + 50, height);
    int x = 8;
    for (const Series& s : kPlacementSeries) {
        svg += fmt::format(
            "<rect x=\"{0}\" y=\"6\" width=\"12\" height=\"12\" fill=\"{1}\"/>"
            "<text x=\"{2}\" y=\"17\" font-size=\"12\">{3}</text>\n",
            x, s.colour, x + 16, s.name);
        x += 80;
    }
    int y = kLegend;
    for (const PlacementRow& row : rows) {
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\" font-size=\"13\">{}</text>\n",
                           kLabel - 8, y + group / 2 + 2, escape(row.placement));
        int bar_y = y + 4;
        for (const Series& s : kPlacementSeries) {
            // Reads the counter that the series points to in this row.
            const int value = row.*s.count;
            // With 12 breaks at the busiest placement, a count of 3 is 65 of the 260 pixels. The
            // division is made in floating point, as whole numbers would round it down to 0.
            const int w =
                max > 0 ? static_cast<int>(std::lround(static_cast<double>(value) / max * kWidth)) : 0;
            svg += fmt::format(
                "<rect class=\"bar\" x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{3}\" fill=\"{4}\"/>"
                "<text x=\"{5}\" y=\"{6}\" font-size=\"9\">{7}</text>\n",
                kLabel, bar_y, std::max(w, 1), kBar, s.colour, kLabel + w + 5, bar_y + kBar - 1, value);
            bar_y += kBar + 1;
        }
        y += group;
    }
    return svg + "</svg>\n";
}

// ---- Text sections -------------------------------------------------------------------

std::string placements_text(const AdReport& report) {
    std::string out = "\nGame breaks by placement:\n";
    if (report.placements.empty()) {
        return out + "  none\n";
    }
    // The column widths are repeated in the row format below and have to be changed together with
    // it.
    out += fmt::format("  {:<16} {:>6} {:>6} {:>6} {:>6} {:>7} {:>10}\n", "placement", "breaks", "filled",
                       "shown", "missed", "skipped", "revenue");
    for (const PlacementRow& p : report.placements) {
        out += fmt::format("  {:<16} {:>6} {:>6} {:>6} {:>6} {:>7} {:>10}\n", p.placement, p.breaks, p.filled,
                           p.shown, p.missed, p.skipped, dollars(p.revenue));
    }
    return out;
}

std::string tried_text(const GameBreak& b) {
    if (b.tried.empty()) {
        // Two different gaps: a break that ran but has no list of tried networks falls back to the
        // two it was asked for, while a skipped one really tried nothing.
        return b.skipped.empty()
                   ? fmt::format("(tried not recorded; asked {} then {})", title(b.first), title(b.second))
                   : "nothing tried";
    }
    std::string out;
    for (const std::string& network : b.tried) {
        // Keeps the order in which the networks were tried, each with how it fared, as in "Unity
        // Ads (shown)".
        out += (out.empty() ? "" : " > ") + fmt::format("{} ({})", title(network), fared(b, network));
    }
    return out;
}

std::string waterfall_text(const AdReport& report) {
    std::string out = "\nLast game breaks (latest last):\n";
    if (report.recent_breaks.empty()) {
        return out + "  none\n";
    }
    for (const GameBreak& b : report.recent_breaks) {
        out += fmt::format("  run {}, {:.1f} s, {}: {} => {}\n", b.run, b.t, b.placement, tried_text(b),
                           outcome(b));
    }
    return out;
}

std::string reasons_text(const AdReport& report) {
    std::string out = "\nFail reasons:\n";
    bool any = false;
    for (const AdReportRow& row : report.rows) {
        // The rows are already in report order, so the reasons are sorted by count only within one
        // network and format.
        for (const auto& [reason, count] : sorted_reasons(row)) {
            out += fmt::format("  {:<11} {:<13} {:>5}  {}\n", title(row.network), row.format, count,
                               reason_text(reason));
            any = true;
        }
    }
    return any ? out : out + "  none\n";
}

std::string revenue_text(const AdReport& report) {
    std::string out = "\nShows, time on screen and revenue:\n";
    out += fmt::format("  {:<11} {:<13} {:>6} {:>7} {:>13} {:>10} {:>10} {:>8}\n", "network", "format",
                       "shows", "closes", "on screen p50", "paid shows", "revenue", "eCPM");
    for (const AdReportRow& row : report.rows) {
        // Leaves out rows that only have requests or failures. A close or a paid show is enough to
        // keep one, even if its show is not in the journal.
        if (row.shows == 0 && row.on_screen.empty() && row.paid_shows == 0) {
            continue;
        }
        out += fmt::format("  {:<11} {:<13} {:>6} {:>7} {:>13} {:>10} {:>10} {:>8}\n", title(row.network),
                           row.format, row.shows, row.on_screen.size(), on_screen_text(row, "s"),
                           row.paid_shows, dollars(row.revenue), ecpm_text(row));
    }
    // Only paid shows, revenue and eCPM are totalled; the other cells stay empty. The total line
    // is printed even when no row is.
    out += fmt::format("  {:<11} {:<13} {:>6} {:>7} {:>13} {:>10} {:>10} {:>8}\n", "total", "", "", "", "",
                       total_paid_shows(report), dollars(report.total_revenue()),
                       fmt::format("${:.2f}", total_ecpm(report)));
    // One run with test ads is enough for the note, because the sums do not keep the runs apart.
    if (report.runs_in_test_mode > 0) {
        out += fmt::format("  {}\n", kTestModeNote);
    }
    return out;
}

std::string consent_text(const AdReport& report) {
    std::string out = "\nConsent: " + consent_summary(report) + "\n";
    for (const ConsentRow& c : report.consent) {
        out += fmt::format("  {:<11} {:<8} network {:<3}  sent: {}\n", title(c.network), c.answer,
                           enabled_text(c), sent_text(c));
    }
    return out;
}

// ---- Page sections -------------------------------------------------------------------

std::string placements_html(const AdReport& report) {
    if (report.placements.empty()) {
        return "<p>No game breaks.</p>\n";
    }
    std::string rows;
    for (const PlacementRow& p : report.placements) {
        // The placement name comes from the journal and is escaped; the other cells are numbers
        // formatted here.
        rows += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
            escape(p.placement), p.breaks, p.filled, p.shown, p.missed, p.skipped, dollars(p.revenue));
    }
    return fmt::format(
        "<div class=\"charts\"><div><table class=\"placements\"><tr><th>Placement</th><th>Breaks</th>"
        "<th>Filled</th><th>Shown</th><th>Missed</th><th>Skipped</th><th>Revenue</th></tr>\n{}</table></"
        "div>\n"
        "<div>{}</div></div>\n",
        rows, placement_chart(report.placements));
}

std::string waterfall_html(const AdReport& report) {
    if (report.recent_breaks.empty()) {
        return "<p>No game breaks.</p>\n";
    }
    std::string rows;
    for (const GameBreak& b : report.recent_breaks) {
        std::string chips;
        for (const std::string& network : b.tried) {
            const std::string how = fared(b, network);
            // The style for "not ready" is called "none", because a class attribute splits at
            // spaces and would turn it into two classes.
            chips += fmt::format("{}<span class=\"net {}\">{}: {}</span>", chips.empty() ? "" : " &rarr; ",
                                 how == "not ready" ? "none" : how, escape(title(network)), how);
        }
        // Without a list the cell gets the same sentence as the text report. It is escaped as a
        // whole here, whereas the chips above are markup already and must not be.
        if (b.tried.empty()) {
            chips = escape(tried_text(b));
        }
        // Tests in the same order as outcome(), so the colour of the cell agrees with its words.
        const char* kind = !b.skipped.empty() ? "skipped"
                           : b.shown          ? "shown"
                           : b.filled()       ? "missed"
                                              : "empty";
        rows += fmt::format(
            "<tr><td>{}</td><td>{:.1f} s</td><td>{}</td><td class=\"tried\">{}</td><td class=\"outcome "
            "{}\">{}</td>"
            "</tr>\n",
            b.run, b.t, escape(b.placement), chips, kind, escape(outcome(b)));
    }
    return fmt::format(
        "<table class=\"waterfall\"><tr><th>Run</th><th>Time</th><th>Placement</th><th>Networks tried, in "
        "order</th><th>Outcome</th></tr>\n{}</table>\n",
        rows);
}

std::string reasons_html(const AdReport& report) {
    std::string rows;
    for (const AdReportRow& row : report.rows) {
        for (const auto& [reason, count] : sorted_reasons(row)) {
            rows += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
                                escape(title(row.network)), escape(row.format), escape(reason_text(reason)),
                                count);
        }
    }
    // Decided by the rows built, since the report can have rows of which none has a failure.
    if (rows.empty()) {
        return "<p>No failures.</p>\n";
    }
    return fmt::format(
        "<table class=\"reasons\"><tr><th>Network</th><th>Format</th><th>Reason</th><th>Count</th></tr>\n{}"
        "</table>\n",
        rows);
}

std::string revenue_html(const AdReport& report) {
    std::string rows;
    std::vector<Bar> bars;
    double max = 0.0;
    for (const AdReportRow& row : report.rows) {
        if (row.shows == 0 && row.on_screen.empty() && row.paid_shows == 0) {
            continue;
        }
        rows += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></"
            "tr>\n",
            escape(title(row.network)), escape(row.format), row.shows, row.on_screen.size(),
            on_screen_text(row, " s"), row.paid_shows, dollars(row.revenue), ecpm_text(row));
        // Only rows with paid shows get a bar, so the chart can have fewer lines than the table.
        // The largest revenue among them becomes the full width.
        if (row.paid_shows > 0) {
            bars.push_back({title(row.network) + " " + row.format, row.revenue, dollars(row.revenue),
                            "#8c564b", -1.0, ""});
            max = std::max(max, row.revenue);
        }
    }
    rows += fmt::format(
        "<tr "
        "class=\"total\"><td>total</td><td></td><td></td><td></td><td></td><td>{}</td><td>{}</"
        "td><td>${:.2f}</td>"
        "</tr>\n",
        total_paid_shows(report), dollars(report.total_revenue()), total_ecpm(report));
    std::string out = fmt::format(
        "<table class=\"revenue\"><tr><th>Network</th><th>Format</th><th>Shows</th><th>Closes</th><th>On "
        "screen "
        "p50</th><th>Paid shows</th><th>Revenue</th><th>eCPM</th></tr>\n{}</table>\n",
        rows);
    if (report.runs_in_test_mode > 0) {
        out += fmt::format("<p class=\"note\">{}</p>\n", kTestModeNote);
    }
    // Without a paid show there is no chart at all, but the table with its total line stays.
    if (!bars.empty()) {
        out += bar_chart("Revenue", bars, max);
    }
    return out;
}

std::string consent_html(const AdReport& report) {
    std::string out = fmt::format("<p>Consent: {}</p>\n", escape(consent_summary(report)));
    // The summary line stands even when there are no rows to list.
    if (report.consent.empty()) {
        return out;
    }
    std::string rows;
    for (const ConsentRow& c : report.consent) {
        rows +=
            fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", escape(title(c.network)),
                        escape(c.answer), enabled_text(c), escape(sent_text(c)));
    }
    return out + fmt::format(
                     "<table class=\"consent\"><tr><th>Network</th><th>Answer</th><th>Network "
                     "on</th><th>Sent</th></tr>\n"
                     "{}</table>\n",
                     rows);
}

}  // namespace

std::string ad_report_text(const AdReport& report, const std::string& source) {
    // The path is passed through printable(), because a file name may hold control characters that
    // would otherwise reach the terminal.
    std::string out = fmt::format("Ad journal {}: {} run{}, {} game break{}, {} missed, {} skipped\n",
                                  printable(source), report.runs, report.runs == 1 ? "" : "s", report.breaks,
                                  report.breaks == 1 ? "" : "s", report.misses.size(), report.skipped_breaks);
    out += fmt::format("Test ads: {}\n\n", test_mode_text(report));
    out += fmt::format("{:<11} {:<13} {:>8} {:>6} {:>6} {:>9} {:>6} {:>11} {:>9} {:>9}\n", "network",
                       "format", "requests", "fills", "fails", "fill rate", "shows", "shows/break",
                       "load p50", "load p95");
    for (const AdReportRow& row : report.rows) {
        // Widths are shared with the heading above; the two latency columns are one narrower here
        // to make room for their "s".
        out += fmt::format("{:<11} {:<13} {:>8} {:>6} {:>6} {:>9} {:>6} {:>11.2f} {:>8.2f}s {:>8.2f}s\n",
                           title(row.network), row.format, row.requests, row.fills, row.failures,
                           percent(row.fill_rate()), row.shows, shows_per_break(row, report.breaks_run()),
                           row.latency_percentile(0.5), row.latency_percentile(0.95));
    }
    if (report.rows.empty()) {
        out += "(no ad requests in the journal)\n";
    }
    out += "\nMissed breaks (nothing shown although an interstitial was ready):\n";
    if (report.misses.empty()) {
        out += "  none\n";
    }
    // Lists the misses of the whole journal, so it can name breaks too old for the list of last
    // breaks further down.
    for (const MissedBreak& miss : report.misses) {
        out += fmt::format("  run {}, {:.1f} s: asked {} then {}; ready: {}\n", miss.run, miss.t,
                           title(miss.first), title(miss.second), joined(miss.ready));
    }
    out += placements_text(report);
    out += waterfall_text(report);
    out += reasons_text(report);
    out += revenue_text(report);
    out += consent_text(report);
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
        // All three lists are filled in one pass, so a network and format stands on the same line
        // in each chart.
        fill.push_back({label, row.fill_rate(), percent(row.fill_rate()), "#1f77b4", -1.0, ""});
        const double per_break = shows_per_break(row, report.breaks_run());
        shows.push_back(
            {label, per_break, fmt::format("{:.2f} ({})", per_break, row.shows), "#2ca02c", -1.0, ""});
        max_shows = std::max(max_shows, per_break);
        const double p50 = row.latency_percentile(0.5);
        const double p95 = row.latency_percentile(0.95);
        // The median is the upper bar and the 95th percentile the lower one.
        latency.push_back(
            {label, p50, fmt::format("{:.2f} / {:.2f} s", p50, p95), "#ff7f0e", p95, "#d62728"});
        // The 95th percentile is never below the median of the same list, so it alone sets a scale
        // that fits both bars.
        max_latency = std::max(max_latency, p95);
    }
    std::string table;
    for (const AdReportRow& row : report.rows) {
        table += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{:.2f}</td>"
            "<td>{:.2f} s</td><td>{:.2f} s</td></tr>\n",
            escape(title(row.network)), escape(row.format), row.requests, row.fills, row.failures,
            percent(row.fill_rate()), row.shows, shows_per_break(row, report.breaks_run()),
            row.latency_percentile(0.5), row.latency_percentile(0.95));
    }
    std::string misses;
    for (const MissedBreak& miss : report.misses) {
        misses +=
            fmt::format("<li>run {}, {:.1f} s: asked {} then {}; ready: {}</li>\n", miss.run, miss.t,
                        escape(title(miss.first)), escape(title(miss.second)), escape(joined(miss.ready)));
    }
    // Keeps the list on the page from being empty, which would look like a section that failed to
    // load.
    if (misses.empty()) {
        misses = "<li>none</li>\n";
    }
    // The page is made to be passed around: its directories would tell the user's home and name.
    const std::string name = printable(std::filesystem::path(source).filename().string());
    // The template is a format string, so each brace of the style sheet is doubled and each single
    // pair takes the next argument in turn. A section that is added or moved needs its argument
    // moved to the same place. The section arguments are finished markup, and escaping them again
    // would show their tags as text.
    return fmt::format(
        R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Convoy ad report</title>
<style>
body {{ font-family: sans-serif; margin: 24px; color: #222; }}
table {{ border-collapse: collapse; margin: 12px 0 24px; }}
th, td {{ border: 1px solid #ccc; padding: 4px 10px; text-align: right; }}
th:nth-child(-n+2), td:nth-child(-n+2) {{ text-align: left; }}
table.placements th, table.placements td {{ text-align: right; }}
table.placements td:first-child, table.placements th:first-child {{ text-align: left; }}
table.waterfall td, table.waterfall th {{ text-align: left; }}
table.reasons td:nth-child(3), table.reasons th:nth-child(3), table.consent td, table.consent th {{ text-align: left; }}
h2 {{ margin-top: 28px; font-size: 18px; }}
.charts {{ display: flex; flex-wrap: wrap; gap: 16px; }}
.net {{ display: inline-block; padding: 1px 7px; border-radius: 9px; font-size: 13px; }}
.net.shown {{ background: #2ca02c; color: #fff; }}
.net.ready {{ background: #1f77b4; color: #fff; }}
.net.none {{ background: #e4e4e4; color: #555; }}
.outcome.shown {{ color: #1a7a1a; }}
.outcome.missed {{ color: #d62728; font-weight: bold; }}
.outcome.skipped {{ color: #9467bd; }}
.note {{ color: #8a5a00; }}
</style></head>
<body>
<h1>Convoy ad report</h1>
<p>{} &mdash; {} run(s), {} game break(s), {} missed, {} skipped. Test ads: {}.</p>
<table><tr><th>Network</th><th>Format</th><th>Requests</th><th>Fills</th><th>Fails</th><th>Fill rate</th><th>Shows</th>
<th>Shows per break</th><th>Load p50</th><th>Load p95</th></tr>
{}</table>
<div class="charts">
<div><h2>Fill rate</h2>
{}</div>
<div><h2>Shows per game break</h2>
{}</div>
<div><h2>Load latency (median above, p95 below)</h2>
{}</div>
</div>
<h2>Missed breaks (nothing shown although an interstitial was ready)</h2>
<ul>
{}</ul>
<h2>Game breaks by placement</h2>
{}<h2>The last game breaks (latest last)</h2>
{}<h2>Fail reasons</h2>
{}<h2>Shows, time on screen and revenue</h2>
{}<h2>Consent</h2>
{}</body></html>
)",
        escape(name), report.runs, report.breaks, report.misses.size(), report.skipped_breaks,
        escape(test_mode_text(report)), table, bar_chart("Fill rate", fill, 1.0),
        bar_chart("Shows per game break", shows, max_shows), bar_chart("Load latency", latency, max_latency),
        misses, placements_html(report), waterfall_html(report), reasons_html(report), revenue_html(report),
        consent_html(report));
}

namespace {

// What a path that exists but is no regular file is.
const char* file_kind(mode_t mode) {
    // Names the type for the refusal message; read_journal() asks only after it has found the path
    // to be no regular file.
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (named pipe)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return "not a regular file";
}

std::string errno_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The journal's bytes, or what keeps it from being read (`missing` set when there is none).
struct JournalFile {
    std::string text;
    // Empty when the journal was read. An empty file is no problem: it gives empty text and later
    // a report of 0 runs.
    std::string problem;
    // Set together with a problem, so that the caller can give its own hint when there is no
    // journal yet.
    bool missing = false;
};

JournalFile read_journal(const std::filesystem::path& file) {
    JournalFile out;
    const std::string path = file.string();
    // Returns a copy of `out` as it stands, so `missing` has to be set before this is called.
    auto refuse = [&out](const std::string& why) {
        out.problem = why;
        return out;
    };
    // The type is checked before opening, so that a FIFO is never opened for reading (which
    // would wait for a writer) and a socket gets its name instead of open's ENXIO.
    struct stat info {};
    // stat() follows symbolic links, so a link to a regular file is accepted like the file itself.
    if (::stat(path.c_str(), &info) != 0) {
        out.missing = errno == ENOENT;
        return refuse(errno_text(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(fmt::format("is {}, not an ad journal file", file_kind(info.st_mode)));
    }
    // Without blocking, and checked again on the open descriptor: the name may have been
    // swapped for a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Checked here as well, since the file can disappear between stat() and open().
        out.missing = errno == ENOENT;
        return refuse(errno == EACCES ? "cannot be read: " + errno_text(errno) : errno_text(errno));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        // `info` held a regular file before the fstat() call. If it still does, the call itself
        // failed and the error is the reason; otherwise the path now leads to something else,
        // which is named.
        return refuse(S_ISREG(info.st_mode)
                          ? errno_text(error)
                          : fmt::format("is {}, not an ad journal file", file_kind(info.st_mode)));
    }
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        // May deliver fewer bytes than asked for, so the loop goes on until a read returns 0 at
        // the end of the file. A read interrupted by a signal is simply tried again.
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            out.text.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            // Part of a journal would give wrong sums, so what was read before the error is thrown
            // away.
            out.text.clear();
            return refuse("cannot be read: " + errno_text(error));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

// Returns 0 for a report or the help, 1 when the journal cannot be read or the page cannot be
// written, and 2 for a wrong command line. The report goes to `out` and complaints to `err`, so
// the output can be redirected on its own. Expects argv[1] to exist.
int run_report_command(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Summarise the ad journal (ads.jsonl) of a data directory", "convoy report"};
    // Makes "convoy report" without a subcommand a parse error and not an empty success.
    app.require_subcommand(1);
    CLI::App* ads = app.add_subcommand("ads",
                                       "per network and format: requests, fill rate, shows, shows per "
                                       "game break, load latency; the missed breaks, the breaks by "
                                       "placement, the last breaks, fail reasons, time on screen, "
                                       "revenue, consent and test mode");
    AppOptions options;
    std::string html;
    ads->add_option("--data-dir", options.data_dir, "the data directory whose ads.jsonl is read");
    ads->add_option("--html", html, "also write the report as a self-contained HTML page to FILE");
    try {
        // argv[1] is "report"; CLI11 parses from it as the program name.
        app.parse(argc - 1, argv + 1);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stay ahead of the general
        // one, or asking for help would end with code 2.
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "convoy report: " << e.what() << " (see convoy report --help)\n";
        return 2;
    }
    const std::filesystem::path file = std::filesystem::path(resolve_data_dir(options)) / kAdJournalFile;
    const std::string shown_path = printable(file.string());
    const JournalFile journal = read_journal(file);
    // Comes before the general check, because a missing journal has its problem text set too and
    // would get the less helpful message.
    if (journal.missing) {
        err << "convoy report ads: no ad journal at " << shown_path
            << " (a run of the game writes it; --data-dir names another data directory)\n";
        return 1;
    }
    if (!journal.problem.empty()) {
        err << "convoy report ads: " << shown_path << ": " << journal.problem << "\n";
        return 1;
    }
    std::istringstream in(journal.text);
    const AdReport report = summarise_ad_journal(in);
    // Bad lines only cause a warning: the report is still made from the rest, and the exit code
    // stays 0.
    if (report.unreadable_lines > 0) {
        err << "convoy report ads: " << shown_path << ": " << report.unreadable_lines
            << " line(s) are no journal entry and were skipped";
        // Opens the bracket before the first problem and becomes a semicolon for those after it.
        std::string sep = " (";
        for (const std::string& problem : report.problems) {
            err << sep << problem;
            sep = "; ";
        }
        // With 7 bad lines five are described and "; ..." stands for the other two.
        if (report.unreadable_lines > static_cast<int>(report.problems.size())) {
            err << "; ...";
        }
        err << ")\n";
    }
    // Printed before the page is tried, so a page that cannot be written still leaves the text
    // report.
    out << ad_report_text(report, file.string());
    if (!html.empty()) {
        // Replaces a file that is already there.
        std::ofstream page(html, std::ios::trunc);
        page << ad_report_html(report, file.filename().string());
        // Pushes the buffered bytes out before the stream is tested; otherwise a full disk could
        // show up only when the file closes, after success was reported.
        page.flush();
        if (!page) {
            err << "convoy report ads: --html " << printable(html) << " cannot be written\n";
            return 1;
        }
        out << "HTML report written to " << printable(html) << "\n";
    }
    return 0;
}

}  // namespace convoy
