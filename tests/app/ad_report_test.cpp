/*
 * Feeds ad journals, one JSON object per line, through summarise_ad_journal and checks the
 * AdReport it returns, then the text and the HTML page rendered from that report. Part of the
 * tests stop there and work on strings in memory; the others write an ads.jsonl into a TempDir and
 * go through report_command, which captures the exit code and both output streams. The expected
 * numbers are worked out by hand from the fixture journals, some of which serve several tests, so
 * adding or changing a journal line means recalculating every expectation drawn from it.
 * FifoRescue guards the one test whose command could otherwise wait for ever on a named pipe.
 */
#include "app/ad_report.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/app_test_kit.h"

namespace convoy {
namespace {

using testing::TempDir;

// Two runs: AdMob interstitials fill in 1, 2 and 3 s and fail once in 9 s, one is shown at
// the first break; the second break finds AdColony ready and shows nothing.
constexpr const char* kJournal = R"({"event":"run","started":1}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":2,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":3,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":5,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":2}
{"t":6,"event":"show","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":6,"event":"break","first":"admob","second":"adcolony","ready":["admob"],"shown":"admob"}
{"event":"run","started":2}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":4,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":3}
{"t":5,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":14,"event":"fail","network":"admob","format":"interstitial","placement":"u","latency":9,"reason":"No fill"}
{"t":20,"event":"break","first":"unity","second":"none","ready":["adcolony"],"shown":null}
{"t":21,"event":"request","network":"adcolony","format":"rewarded","placement":"z"}
{"t":21,"event":"fill","network":"adcol
)";

// The counts come from both runs together: requests at 1 and 3 s in the first run and at 1 and 5 s
// in the second make 4. A break is a miss when a network was ready and nothing was shown, which
// holds for the second run's break only.
TEST(AdReport, SumsEachNetworkAndFormatOverEveryRunAndListsTheMissedBreaks) {
    std::istringstream in(kJournal);
    const AdReport report = summarise_ad_journal(in);
    EXPECT_EQ(report.runs, 2);
    EXPECT_EQ(report.breaks, 2);
    EXPECT_EQ(report.unreadable_lines, 1) << "the torn last line";
    const AdReportRow* admob = report.find("admob", "interstitial");
    // find() returns null for a network and format the journal never mentions, so this has to be
    // an ASSERT: the lines after it dereference the pointer.
    ASSERT_NE(admob, nullptr);
    EXPECT_EQ(admob->requests, 4);
    EXPECT_EQ(admob->fills, 3);
    EXPECT_EQ(admob->shows, 1);
    EXPECT_DOUBLE_EQ(admob->fill_rate(), 0.75);
    // The failure's wait counts among the latencies, which are 1, 2, 3 and 9 s in order. By
    // nearest rank, 0.5 of 4 is the 2nd value, 2 s, and 0.95 of 4 is 3.8, rounded up to the 4th, 9
    // s.
    EXPECT_DOUBLE_EQ(admob->latency_percentile(0.5), 2.0);
    EXPECT_DOUBLE_EQ(admob->latency_percentile(0.95), 9.0);
    ASSERT_EQ(report.misses.size(), 1U);
    EXPECT_EQ(report.misses[0].run, 2);
    EXPECT_EQ(report.misses[0].first, "unity");
    EXPECT_EQ(report.misses[0].ready, std::vector<std::string>{"adcolony"});

    // The second argument is the name under which the report mentions its journal; nothing is read
    // from it here, as the report is already complete.
    const std::string text = ad_report_text(report, "ads.jsonl");
    EXPECT_NE(text.find("2 runs, 2 game breaks, 1 missed"), std::string::npos) << text;
    // The row pins the column widths as well as the values: 4 requests, 3 fills, 1 failure, 75.0%
    // filled, 1 show, 0.50 shows per break (1 show over 2 breaks), then the median and the 95th
    // percentile of the latency.
    EXPECT_NE(text.find("AdMob       interstitial         4      3      1     75.0%      1        0.50     "
                        "2.00s     9.00s"),
              std::string::npos)
        << text;
    // The journal's lower-case keys are turned into display names on the way out, so "unity" reads
    // "Unity Ads" and "adcolony" reads "AdColony", while "none" stays as it is.
    EXPECT_NE(text.find("run 2, 20.0 s: asked Unity Ads then none; ready: AdColony"), std::string::npos)
        << text;

    const std::string html = ad_report_html(report, "ads.jsonl");
    // The page has to open without running a script or fetching another file, since it is read
    // away from the machine that wrote it.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos) << "self-contained";
    std::size_t charts = 0;
    // Each search starts one character past the previous match; starting at the match itself would
    // find the same chart again and never end.
    for (std::size_t at = html.find("<svg class=\"chart\""); at != std::string::npos;
         at = html.find("<svg class=\"chart\"", at + 1)) {
        ++charts;
    }
    // Fill rate, shows per break, load latency, and the breaks by placement (no revenue
    // entries in this journal, so no revenue chart).
    EXPECT_EQ(charts, 4U);
}

// What one call of the report command left behind: its exit code and everything it wrote to the
// two streams, kept apart so that a test can require one of them to be empty.
struct CommandOutcome {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs the report command in this process, with "convoy report" put in front of the given
// arguments as a shell would pass them. The pointers in argv borrow from args, which is a by-value
// parameter and so outlives the call. No null pointer ends the array; the command gets its length
// as argc.
CommandOutcome report_command(std::vector<std::string> args) {
    std::vector<const char*> argv{"convoy", "report"};
    // The loop variable must stay a reference: with a copy, c_str() would point into a string that
    // is gone after each turn.
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = run_report_command(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// Two kinds of failure have different exit codes: 1 when a file cannot be read or written, 2 when
// the command line itself is wrong.
TEST(AdReport, CommandNamesWhatIsWrong) {
    TempDir dir;
    CommandOutcome missing = report_command({"ads", "--data-dir", dir.path().string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no ad journal at " + (dir.path() / "ads.jsonl").string()), std::string::npos)
        << missing.err;
    // Neither call gets as far as a journal: the first names a report that does not exist, the
    // second an option that is not known.
    EXPECT_EQ(report_command({"adverts"}).code, 2);
    EXPECT_EQ(report_command({"ads", "--colour"}).code, 2);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // command below finds the whole journal.
    std::ofstream(dir.path() / "ads.jsonl") << kJournal;
    // The journal is good by now, so the failure can only come from the page, whose directory does
    // not exist.
    CommandOutcome unwritable = report_command(
        {"ads", "--data-dir", dir.path().string(), "--html", (dir.path() / "no/such/dir/r.html").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("cannot be written"), std::string::npos);
}

// What a player's run leaves behind is what the report reads.
TEST(AdReport, AnAutoplayRunFollowedByTheReportPrintsItsTableAndWritesThePage) {
    TempDir dir;
    // The game and the report have to meet in the same directory: the run is set up from dir, and
    // the report is later pointed at dir.path() with --data-dir.
    AppOptions options = testing::headless(dir);
    options.autoplay = AutoplayMode::kDrive;
    // An ASSERT, because a run that failed may have left no journal or half of one, and every
    // check below would then fail for a reason that is not the report's.
    ASSERT_EQ(testing::run(options).exit_code, 0);
    const std::string page = (dir.path() / "report.html").string();
    CommandOutcome r = report_command({"ads", "--data-dir", dir.path().string(), "--html", page});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1 run, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("network     format        requests  fills  fails"), std::string::npos);
    // The start-up requests of every network, and the level's win break.
    for (const char* row : {"AdMob       banner", "Unity Ads   interstitial", "AppLovin    rewarded",
                            "Chartboost  interstitial", "AdColony    interstitial"}) {
        // Only the start of each row is compared, network and format with their padding, because
        // the counts depend on how the run went.
        EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("0 game breaks"), std::string::npos) << r.out;
    std::ifstream html(page);
    std::stringstream text;
    text << html.rdbuf();
    // One bar is enough to show that the page was written from real data and not just as an empty
    // frame.
    EXPECT_NE(text.str().find("<rect class=\"bar\""), std::string::npos);
}

// A journal of today's fields only: its breaks have no placement, so they all go under
// "unnamed"; nothing says anything of test mode, consent or revenue.
TEST(AdReport, AnOlderJournalPutsItsBreaksUnderUnnamedAndRecordsNoConsentOrTestMode) {
    std::istringstream in(kJournal);
    const AdReport report = summarise_ad_journal(in);
    // The size is asserted before the first element is used. Both breaks fall into the single row,
    // one from each run.
    ASSERT_EQ(report.placements.size(), 1U);
    const PlacementRow& unnamed = report.placements[0];
    EXPECT_EQ(unnamed.placement, "unnamed");
    EXPECT_EQ(unnamed.breaks, 2);
    // A break counts as filled when some network was ready, whether or not it was shown: AdMob at
    // the first break, AdColony at the second. The two then part into one shown and one missed.
    EXPECT_EQ(unnamed.filled, 2);
    EXPECT_EQ(unnamed.shown, 1);
    EXPECT_EQ(unnamed.missed, 1);
    EXPECT_EQ(unnamed.skipped, 0);
    // Runs are numbered from 1, so 0 means that no run had a consent entry.
    EXPECT_EQ(report.consent_run, 0);
    EXPECT_EQ(report.runs_with_settings, 0);
    EXPECT_DOUBLE_EQ(report.total_revenue(), 0.0);
    const std::string text = ad_report_text(report, "ads.jsonl");
    EXPECT_NE(text.find("Test ads: not recorded"), std::string::npos) << text;
    EXPECT_NE(text.find("Consent: not recorded"), std::string::npos) << text;
    // A show without a close or a revenue entry: no time on screen, no eCPM (not zero).
    EXPECT_NE(
        text.find("  AdMob       interstitial       1       0             -          0    $0.0000        -"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("  No fill"), std::string::npos) << text;
    // Without a "tried" list the line cannot say which networks were attempted, so it falls back
    // on the "first" and "second" that the break asked for.
    EXPECT_NE(
        text.find("run 1, 6.0 s, unnamed: (tried not recorded; asked AdMob then AdColony) => shown by AdMob"),
        std::string::npos)
        << text;
}

// Two runs in test mode, one agreeing and one declining. Run 1: Unity Ads fails three times
// (No fill, No fill, Timeout); AdMob's interstitial shows at the main menu's break, a pause
// break is skipped while the window is unfocused (with AdMob ready, which must not count),
// and the win break misses (the chain asked Unity Ads only, AdMob was ready). Run 2: AdMob's
// interstitial shows at the win break, then fails once; a break of the older kind (no
// placement). AdMob's banner shows three times ($0.0005 each, on screen 6, 7.5 and 2 s),
// AdMob's interstitial twice ($0.012 each, on screen 5 and 8 s).
constexpr const char* kTwoRuns = R"({"event":"run","started":1000}
{"t":0.1,"event":"settings","test_mode":true,"networks":{"admob":true,"unity":true,"applovin":true,"chartboost":true,"adcolony":true}}
{"t":0.2,"event":"consent","network":"admob","answer":"agree","enabled":true,"sent":null}
{"t":0.2,"event":"consent","network":"unity","answer":"agree","enabled":true,"sent":"gdpr.consent=true"}
{"t":0.2,"event":"consent","network":"chartboost","answer":"agree","enabled":true,"sent":"GDPR behavioral, CCPA opt-in sale"}
{"t":0.3,"event":"start","network":"admob"}
{"t":0.5,"event":"started","network":"admob","latency":0.2}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"i"}
{"t":2,"event":"fill","network":"admob","format":"interstitial","placement":"i","latency":1}
{"t":1,"event":"request","network":"unity","format":"interstitial","placement":"video"}
{"t":4,"event":"fail","network":"unity","format":"interstitial","placement":"video","latency":3,"reason":"No fill"}
{"t":5,"event":"request","network":"unity","format":"interstitial","placement":"video"}
{"t":7,"event":"fail","network":"unity","format":"interstitial","placement":"video","latency":2,"reason":"No fill"}
{"t":8,"event":"request","network":"unity","format":"interstitial","placement":"video"}
{"t":9,"event":"fail","network":"unity","format":"interstitial","placement":"video","latency":1,"reason":"Timeout"}
{"t":3,"event":"request","network":"admob","format":"banner","placement":"b"}
{"t":3.5,"event":"fill","network":"admob","format":"banner","placement":"b","latency":0.5}
{"t":3.5,"event":"show","network":"admob","format":"banner","placement":"b","latency":0}
{"t":3.5,"event":"revenue","network":"admob","format":"banner","placement":"b","ecpm":0.5,"value":0.0005,"currency":"USD","test":true}
{"t":9.5,"event":"close","network":"admob","format":"banner","placement":"b","latency":6}
{"t":10,"event":"show","network":"admob","format":"interstitial","placement":"i","latency":8}
{"t":10,"event":"revenue","network":"admob","format":"interstitial","placement":"i","ecpm":12,"value":0.012,"currency":"USD","test":true}
{"t":10,"event":"break","placement":"main_menu","first":"unity","second":"admob","ready":["admob"],"tried":["unity","admob"],"shown":"admob","revenue":0.012}
{"t":15,"event":"close","network":"admob","format":"interstitial","placement":"i","latency":5}
{"t":16.5,"event":"request","network":"admob","format":"interstitial","placement":"i"}
{"t":18,"event":"fill","network":"admob","format":"interstitial","placement":"i","latency":1.5}
{"t":20,"event":"break","placement":"pause","first":"admob","second":"none","ready":["admob"],"tried":[],"shown":null,"revenue":0,"skipped":"unfocused"}
{"t":30,"event":"break","placement":"win","first":"unity","second":"none","ready":["admob"],"tried":["unity"],"shown":null,"revenue":0}
{"t":31,"event":"reward","network":"admob","format":"rewarded","placement":"r"}
{"event":"run","started":2000}
{"t":0.1,"event":"settings","test_mode":true,"networks":{"admob":true,"unity":false,"applovin":true,"chartboost":true,"adcolony":true}}
{"t":0.2,"event":"consent","network":"chartboost","answer":"decline","enabled":true,"sent":"GDPR non-behavioral, CCPA opt-out sale"}
{"t":0.2,"event":"consent","network":"admob","answer":"decline","enabled":true,"sent":null}
{"t":0.2,"event":"consent","network":"unity","answer":"decline","enabled":false,"sent":null}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"i"}
{"t":3,"event":"fill","network":"admob","format":"interstitial","placement":"i","latency":2}
{"t":2,"event":"request","network":"admob","format":"banner","placement":"b"}
{"t":2.5,"event":"fill","network":"admob","format":"banner","placement":"b","latency":0.5}
{"t":2.5,"event":"show","network":"admob","format":"banner","placement":"b","latency":0}
{"t":2.5,"event":"revenue","network":"admob","format":"banner","placement":"b","ecpm":0.5,"value":0.0005,"currency":"USD","test":true}
{"t":10,"event":"close","network":"admob","format":"banner","placement":"b","latency":7.5}
{"t":11,"event":"request","network":"admob","format":"banner","placement":"b"}
{"t":11.5,"event":"fill","network":"admob","format":"banner","placement":"b","latency":0.5}
{"t":11.5,"event":"show","network":"admob","format":"banner","placement":"b","latency":0}
{"t":11.5,"event":"revenue","network":"admob","format":"banner","placement":"b","ecpm":0.5,"value":0.0005,"currency":"USD","test":true}
{"t":12,"event":"show","network":"admob","format":"interstitial","placement":"i","latency":9}
{"t":12,"event":"revenue","network":"admob","format":"interstitial","placement":"i","ecpm":12,"value":0.012,"currency":"USD","test":true}
{"t":12,"event":"break","placement":"win","first":"admob","second":"unity","ready":["admob"],"tried":["admob"],"shown":"admob","revenue":0.012}
{"t":13.5,"event":"close","network":"admob","format":"banner","placement":"b","latency":2}
{"t":20,"event":"close","network":"admob","format":"interstitial","placement":"i","latency":8}
{"t":21,"event":"request","network":"admob","format":"interstitial","placement":"i"}
{"t":25,"event":"fail","network":"admob","format":"interstitial","placement":"i","latency":4,"reason":"No fill"}
{"t":40,"event":"break","first":"admob","second":"none","ready":[],"shown":null}
{"t":41,"event":"teardown","network":"admob","format":"banner","placement":"b"}
)";

// The expected figures of one placement row. The cases are written as plain brace lists, so the
// order of the fields here must match the order of the numbers there.
struct PlacementCase {
    const char* placement;
    int breaks;
    int filled;
    int shown;
    int missed;
    int skipped;
    double revenue;
};

// Checks the same journal at three levels: totals and placements, then the rows by network and
// format, then the printed text. When a number is wrong in the text alone, the fault lies in the
// formatting and not in the sums.
TEST(AdReport, TwoRunsGiveThePlacementsRevenueConsentTestModeFailReasonsAndTimeOnScreen) {
    std::istringstream in(kTwoRuns);
    const AdReport report = summarise_ad_journal(in);
    // The streamed problems name the line that was refused, which is the quickest way to find a
    // typing error in the fixture.
    EXPECT_EQ(report.unreadable_lines, 0) << ::testing::PrintToString(report.problems);
    EXPECT_EQ(report.runs, 2);
    EXPECT_EQ(report.breaks, 5);
    EXPECT_EQ(report.skipped_breaks, 1);
    // Five breaks less the skipped one. Skipped breaks are left out of the divisor because no ad
    // could have been shown in them.
    EXPECT_EQ(report.breaks_run(), 4) << "shows per break count the breaks that ran";
    ASSERT_EQ(report.misses.size(), 1U) << "the skipped break is no miss";
    // The time tells which break was taken: 30 s is the first run's win break. The pause break at
    // 20 s also had AdMob ready but was skipped.
    EXPECT_DOUBLE_EQ(report.misses[0].t, 30.0);

    // The game's placements in their order, the unnamed break last.
    const PlacementCase expected[] = {
        {"main_menu", 1, 1, 1, 0, 0, 0.012},
        {"pause", 1, 0, 0, 0, 1, 0.0},
        {"win", 2, 2, 1, 1, 0, 0.012},
        {"unnamed", 1, 0, 0, 0, 0, 0.0},
    };
    // The win row joins both runs: AdMob was ready and not shown in the first (filled, missed),
    // ready and shown in the second (filled, shown), hence 2 breaks, 2 filled, 1 shown, 1 missed.
    // The pause break lists AdMob as ready and still has 0 filled, because a skipped break adds to
    // breaks and skipped only. The unnamed break had nothing ready, so it is neither filled nor
    // missed.
    ASSERT_EQ(report.placements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PlacementCase& e = expected[i];
        const PlacementRow& p = report.placements[i];
        // Adds the placement's name to each failure in this turn of the loop; without it the
        // message would show two numbers and not say whose.
        SCOPED_TRACE(e.placement);
        EXPECT_EQ(p.placement, e.placement);
        EXPECT_EQ(p.breaks, e.breaks);
        EXPECT_EQ(p.filled, e.filled);
        EXPECT_EQ(p.shown, e.shown);
        EXPECT_EQ(p.missed, e.missed);
        EXPECT_EQ(p.skipped, e.skipped);
        EXPECT_DOUBLE_EQ(p.revenue, e.revenue);
    }

    const AdReportRow* banner = report.find("admob", "banner");
    const AdReportRow* interstitial = report.find("admob", "interstitial");
    const AdReportRow* unity = report.find("unity", "interstitial");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(interstitial, nullptr);
    ASSERT_NE(unity, nullptr);
    EXPECT_EQ(banner->shows, 3);
    EXPECT_EQ(banner->paid_shows, 3);
    // Three payments of 0.0005 make 0.0015, and the eCPM is revenue per thousand paid shows:
    // 0.0015 / 3 * 1000 = 0.5. Sums of such fractions are not exact in binary, hence a tolerance
    // and not equality.
    EXPECT_NEAR(banner->revenue, 0.0015, 1e-12);
    EXPECT_NEAR(banner->ecpm(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(banner->median_on_screen(), 6.0) << "of 2, 6 and 7.5 s";
    // Requests at 1 and 16.5 s in the first run and at 1 and 21 s in the second; the last of them
    // fails and the other three fill.
    EXPECT_EQ(interstitial->requests, 4);
    EXPECT_EQ(interstitial->fills, 3);
    EXPECT_EQ(interstitial->failures, 1);
    EXPECT_NEAR(interstitial->revenue, 0.024, 1e-12);
    EXPECT_NEAR(interstitial->ecpm(), 12.0, 1e-9);
    EXPECT_DOUBLE_EQ(interstitial->median_on_screen(), 5.0) << "of 5 and 8 s, nearest rank";
    // The banner's 0.0015 and the interstitial's 0.024. The breaks repeat the interstitial's money
    // in their own "revenue" field, and that must not be added a second time.
    EXPECT_NEAR(report.total_revenue(), 0.0255, 1e-12);
    // The parentheses around the map are needed: the preprocessor does not treat braces as
    // grouping, so the commas inside would split it into extra macro arguments.
    EXPECT_EQ(unity->reasons, (std::map<std::string, int>{{"No fill", 2}, {"Timeout", 1}}));
    EXPECT_EQ(interstitial->reasons, (std::map<std::string, int>{{"No fill", 1}}));

    // These count runs and not entries: each run has three consent entries and still adds one.
    EXPECT_EQ(report.runs_agreed, 1);
    EXPECT_EQ(report.runs_declined, 1);
    EXPECT_EQ(report.consent_run, 2);
    ASSERT_EQ(report.consent.size(), 3U) << "run 2's entries only";
    // The second run's journal has Chartboost first, then AdMob, then Unity Ads, so the order
    // checked here can only come from sorting and not from the order of reading.
    EXPECT_EQ(report.consent[0].network, "admob") << "in the ad layer's order";
    EXPECT_EQ(report.consent[0].answer, "decline");
    // A null "sent" becomes an empty optional, which keeps "nothing was sent" apart from a string
    // that was sent.
    EXPECT_FALSE(report.consent[0].sent);
    EXPECT_EQ(report.consent[1].network, "unity");
    EXPECT_EQ(report.consent[1].enabled, std::optional<bool>(false));
    EXPECT_EQ(report.consent[2].sent, std::optional<std::string>("GDPR non-behavioral, CCPA opt-out sale"));
    EXPECT_EQ(report.runs_with_settings, 2);
    EXPECT_EQ(report.runs_in_test_mode, 2);

    // The lines below are compared with their padding, so a changed column width breaks them too.
    // The total row's eCPM is worked out from the totals, 0.0255 / 5 * 1000 = 5.10, and is not an
    // average of the rows' 0.50 and 12.00. A network is "not ready" when it is in the break's
    // "tried" list but not in its "ready" list.
    const std::string text = ad_report_text(report, "ads.jsonl");
    for (const char* line : {
             "2 runs, 5 game breaks, 1 missed",
             "Test ads: on in every run",
             "  win                   2      2      1      1       0    $0.0120",
             "  pause                 1      0      0      0       1    $0.0000",
             "  run 1, 10.0 s, main_menu: Unity Ads (not ready) > AdMob (shown) => shown by AdMob",
             "  run 1, 20.0 s, pause: nothing tried => skipped: unfocused",
             "  run 1, 30.0 s, win: Unity Ads (not ready) => nothing shown (missed; ready: AdMob)",
             "  run 2, 40.0 s, unnamed: (tried not recorded; asked AdMob then none) => nothing shown",
             "  Unity Ads   interstitial      2  No fill\n  Unity Ads   interstitial      1  Timeout",
             "  AdMob       banner             3       3          6.0s          3    $0.0015    $0.50",
             "  AdMob       interstitial       2       2          5.0s          2    $0.0240   $12.00",
             "  total                                                           5    $0.0255    $5.10",
             "test ads earn nothing on a real network",
             "Consent: agreed in 1 run, declined in 1 run; run 2 (the last with consent entries) told:",
             "  AdMob       decline  network on   sent: nothing sent",
             "  Unity Ads   decline  network off  sent: nothing sent",
             "  Chartboost  decline  network on   sent: GDPR non-behavioral, CCPA opt-out sale",
         }) {
        // The whole text goes into the message, as a missing line is mostly a line that came out
        // slightly different.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// A small journal and what the report must say of its test mode. The field note tells whether the
// remark that test ads earn nothing has to appear, which is so as soon as one run had test mode
// on.
struct TestModeCase {
    const char* name;
    const char* journal;
    const char* says;
    bool note;
};

// The last two cases differ in how the other run is treated. A run without a settings entry still
// counts among the "2 runs", but is mentioned as not recorded and not taken for a run with test
// mode off.
TEST(AdReport, TestModeSaysInHowManyRunsItWasOn) {
    const TestModeCase cases[] = {
        {"not recorded", "{\"event\":\"run\"}\n{\"t\":0,\"event\":\"start\",\"network\":\"admob\"}\n",
         "Test ads: not recorded", false},
        {"off", "{\"event\":\"run\"}\n{\"t\":0,\"event\":\"settings\",\"test_mode\":false}\n",
         "Test ads: off in every run", false},
        {"one of two",
         "{\"event\":\"run\"}\n{\"t\":0,\"event\":\"settings\",\"test_mode\":false}\n{\"event\":\"run\"}\n"
         "{\"t\":0,\"event\":\"settings\",\"test_mode\":true}\n",
         "Test ads: on in 1 of 2 runs", true},
        {"one of two, one not recorded",
         "{\"event\":\"run\"}\n{\"event\":\"run\"}\n{\"t\":0,\"event\":\"settings\",\"test_mode\":true}\n",
         "Test ads: on in 1 of 2 runs (not recorded in 1)", true},
    };
    for (const TestModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.journal);
        const AdReport report = summarise_ad_journal(in);
        const std::string text = ad_report_text(report, "ads.jsonl");
        // The line feed pins the end of the line. Without it "on in 1 of 2 runs" would also be
        // found in the longer "on in 1 of 2 runs (not recorded in 1)", and the two cases could not
        // be told apart.
        EXPECT_NE(text.find(std::string(c.says) + "\n"), std::string::npos) << text;
        // Comparing the two truth values checks both directions at once: the remark is there when
        // it is due and absent when it is not.
        EXPECT_EQ(text.find("test ads earn nothing") != std::string::npos, c.note) << text;
        const std::string html = ad_report_html(report, "ads.jsonl");
        EXPECT_EQ(html.find("test ads earn nothing") != std::string::npos, c.note);
    }
}

// Twenty breaks at 1 to 20 s leave the last fifteen, 6 to 20 s. The cut applies to recent_breaks
// only; the count of breaks stays at 20.
TEST(AdReport, TheWaterfallKeepsTheLastFifteenBreaksLatestLast) {
    std::string journal = "{\"event\":\"run\"}\n";
    for (int i = 1; i <= 20; ++i) {
        journal += "{\"t\":" + std::to_string(i) +
                   ",\"event\":\"break\",\"placement\":\"win\",\"first\":\"admob\",\"second\":\"none\","
                   "\"ready\":[],\"tried\":[\"admob\"],\"shown\":null,\"revenue\":0}\n";
    }
    std::istringstream in(journal);
    const AdReport report = summarise_ad_journal(in);
    EXPECT_EQ(report.breaks, 20);
    ASSERT_EQ(report.recent_breaks.size(), 15U);
    EXPECT_DOUBLE_EQ(report.recent_breaks.front().t, 6.0);
    EXPECT_DOUBLE_EQ(report.recent_breaks.back().t, 20.0);
    const std::string text = ad_report_text(report, "ads.jsonl");
    // The "run 1, " in front matters: "5.0 s, win" alone would also be found in the line of the
    // break at 15 s, which is rightly there.
    EXPECT_EQ(text.find("run 1, 5.0 s, win"), std::string::npos) << text;
    EXPECT_LT(text.find("run 1, 6.0 s, win"), text.find("run 1, 20.0 s, win")) << text;
}

// A control gives one '?' for the character, even where it takes two bytes as in the C1 range,
// while invalid UTF-8 gives one '?' for each byte: the surrogate gives three, the code point past
// U+10FFFF four. U+00A0 comes right after the C1 range and has to survive. An escape sequence
// loses only its ESC byte; the "[31m" after it is plain text. The string with a null byte states
// its length, as the constructor would otherwise stop at the null.
TEST(AdReport, PrintableReplacesEveryControlAndEveryByteThatIsNoUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain admob", "plain admob"},
        {"ad\x01mob\x1b[31m", "ad?mob?[31m"},
        {"line\nbreak\ttab\r", "line?break?tab?"},
        {std::string("nul\0byte", 8), "nul?byte"},
        {"del\x7f", "del?"},
        {"c1 \xc2\x85 and \xc2\x9f", "c1 ? and ?"},
        {"nbsp \xc2\xa0, \xc3\xa9t\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x9a\x97",
         "nbsp \xc2\xa0, \xc3\xa9t\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x9a\x97"},
        {"stray \xff\xfe", "stray ??"},
        {"overlong \xc0\xaf", "overlong ??"},
        {"surrogate \xed\xa0\x80", "surrogate ???"},
        {"cut \xe2\x82", "cut ??"},
        {"lone \x80 continuation", "lone ? continuation"},
        {"beyond \xf4\x90\x80\x80", "beyond ????"},
    };
    for (const auto& [in, out] : cases) {
        // PrintToString escapes the input, so that a failure does not itself send raw control
        // bytes to the terminal.
        EXPECT_EQ(printable(in), out) << ::testing::PrintToString(in);
    }
}

// No byte a terminal or a page could take for a control: C0 but the line feed, DEL, the C1
// range in UTF-8 and bytes that are not UTF-8 (checked byte by byte, apart from printable()).
bool has_control(const std::string& text) {
    // Read as unsigned, because plain char may be signed: bytes from 0x80 up would then be
    // negative, pass for less than 0x20 and never reach 0xf5.
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 and above would lie past
        // U+10FFFF, so none of them occurs in valid UTF-8. The line feed is let through because
        // the reports are made of lines.
        if ((b[i] < 0x20 && b[i] != '\n') || b[i] == 0x7f || b[i] == 0xc0 || b[i] == 0xc1 || b[i] >= 0xf5) {
            return true;
        }
        // U+0080 to U+009F are encoded as 0xc2 followed by 0x80 to 0x9f. The length is tested
        // before the next byte is read, and 0xc2 0xa0, the no-break space, is not caught.
        if (b[i] == 0xc2 && i + 1 < text.size() && b[i + 1] >= 0x80 && b[i + 1] <= 0x9f) {
            return true;
        }
    }
    return false;
}

// A damaged line added to a small good journal: how the report must take it.
struct DamagedLine {
    const char* name;
    // A string and not a pointer like the other fields, because many of the lines are put together
    // at run time with with().
    std::string line;
    bool skipped;         // the line is unusable and counted, the report is the good journal's
    const char* problem;  // what the message on stderr says of it (skipped lines)
    const char* shows;    // text the report prints (lines that are used)
    const char* page;     // ... and the page
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedLine. Without it the parameter would be printed as raw bytes.
void PrintTo(const DamagedLine& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kGoodJournal = R"({"event":"run","started":1}
{"t":0.1,"event":"settings","test_mode":false,"networks":{"admob":true}}
{"t":0.2,"event":"consent","network":"admob","answer":"agree","enabled":true,"sent":null}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":2,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":3,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":4,"event":"fail","network":"admob","format":"interstitial","placement":"u","latency":1,"reason":"No fill"}
{"t":6,"event":"show","network":"admob","format":"interstitial","placement":"u","latency":4}
{"t":6,"event":"revenue","network":"admob","format":"interstitial","placement":"u","ecpm":10,"value":0.01,"currency":"USD","test":false}
{"t":6,"event":"break","placement":"win","first":"admob","second":"none","ready":["admob"],"tried":["admob"],"shown":"admob","revenue":0.01}
{"t":9,"event":"close","network":"admob","format":"interstitial","placement":"u","latency":3}
)";

// The fields of a valid break without "t" and without braces. Each case puts its own "t" in front,
// so that "t" is the only thing wrong with the line.
const std::string kBreak =
    R"("event":"break","placement":"pause","first":"admob","second":"none","ready":[],"tried":["admob"],"shown":null,"revenue":0)";
const std::string kFill =
    R"("event":"fill","network":"admob","format":"interstitial","placement":"u","latency":1)";

// Puts the braces around a list of fields.
std::string with(const std::string& fields) {
    return "{" + fields + "}";
}

// Holds nothing itself; it only ties the test below to its parameter type.
class AdReportDamagedLine : public ::testing::TestWithParam<DamagedLine> {};

// Built at start-up from kBreak and kFill, so it must stay below them: objects in one source file
// are initialised in the order they are defined. For most skipped lines one field is wrong and the
// message must name it. A control written as a JSON escape is a valid string and gets printed with
// '?', whereas the raw byte makes the line no JSON. The unknown event is used without complaint
// though its "network" is an object, so field types are checked for known events only.
const DamagedLine kDamagedLines[] = {
    {"TNull", with(R"("t":null,)" + kBreak), true, "\"t\" is null", "", ""},
    {"TString", with(R"("t":"12",)" + kBreak), true, "\"t\" is a string", "", ""},
    {"TObject", with(R"("t":{"s":1},)" + kFill), true, "\"t\" is an object", "", ""},
    {"TArray", with(R"("t":[1],)" + kFill), true, "\"t\" is an array", "", ""},
    {"TBool", with(R"("t":true,)" + kFill), true, "\"t\" is true or false", "", ""},
    {"TMissing", with(kFill), true, "no \"t\"", "", ""},
    {"TOverflowing", with(R"("t":1e999,)" + kFill), true, "line 12", "", ""},
    {"EventMissing", R"({"t":1,"network":"admob","format":"interstitial"})", true, "no \"event\"", "", ""},
    {"EventNumber", R"({"t":1,"event":7,"network":"admob","format":"interstitial"})", true,
     "\"event\" is a number", "", ""},
    {"EventNull", R"({"t":1,"event":null})", true, "\"event\" is null", "", ""},
    {"NetworkNumber", R"({"t":1,"event":"request","network":3,"format":"interstitial"})", true,
     "\"network\" is a number", "", ""},
    {"NetworkMissing", R"({"t":1,"event":"show","format":"interstitial","latency":1})", true,
     "no \"network\"", "", ""},
    {"FormatObject", R"({"t":1,"event":"show","network":"admob","format":{},"latency":1})", true,
     "\"format\" is an object", "", ""},
    {"LatencyString", R"({"t":1,"event":"fill","network":"admob","format":"interstitial","latency":"1"})",
     true, "\"latency\" is a string", "", ""},
    {"CloseLatencyNull",
     R"({"t":1,"event":"close","network":"admob","format":"interstitial","latency":null})", true,
     "\"latency\" is null", "", ""},
    {"StartLatencyArray", R"({"t":1,"event":"started","network":"admob","latency":[]})", true,
     "\"latency\" is an array", "", ""},
    {"ReasonNumber",
     R"({"t":1,"event":"fail","network":"admob","format":"interstitial","latency":1,"reason":404})", true,
     "\"reason\" is a number", "", ""},
    {"PlacementNumber", with(R"("t":1,"event":"break","placement":5,"ready":[],"shown":null)"), true,
     "\"placement\" is a number", "", ""},
    {"FirstArray", with(R"("t":1,"event":"break","first":["admob"],"ready":[],"shown":null)"), true,
     "\"first\" is an array", "", ""},
    {"ReadyString", with(R"("t":1,"event":"break","ready":"admob","shown":null)"), true,
     "\"ready\" is a string", "", ""},
    {"ReadyHoldsANumber", with(R"("t":1,"event":"break","ready":["admob",2],"shown":null)"), true,
     "\"ready\" holds a number", "", ""},
    {"TriedObject", with(R"("t":1,"event":"break","ready":[],"tried":{},"shown":null)"), true,
     "\"tried\" is an object", "", ""},
    {"ShownNumber", with(R"("t":1,"event":"break","ready":["admob"],"shown":1)"), true,
     "\"shown\" is a number", "", ""},
    {"ShownFalse", with(R"("t":1,"event":"break","ready":["admob"],"shown":false)"), true,
     "\"shown\" is true or false", "", ""},
    {"BreakRevenueString", with(R"("t":1,"event":"break","ready":[],"shown":null,"revenue":"0.01")"), true,
     "\"revenue\" is a string", "", ""},
    {"SkippedTrue", with(R"("t":1,"event":"break","ready":[],"shown":null,"skipped":true)"), true,
     "\"skipped\" is true or false", "", ""},
    {"ValueString",
     R"({"t":1,"event":"revenue","network":"admob","format":"interstitial","ecpm":10,"value":"0.01"})", true,
     "\"value\" is a string", "", ""},
    {"ValueMissing", R"({"t":1,"event":"revenue","network":"admob","format":"interstitial","ecpm":10})", true,
     "no \"value\"", "", ""},
    {"EcpmNull",
     R"({"t":1,"event":"revenue","network":"admob","format":"interstitial","ecpm":null,"value":1})", true,
     "\"ecpm\" is null", "", ""},
    {"RevenueTestString",
     R"({"t":1,"event":"revenue","network":"admob","format":"interstitial","value":1,"test":"yes"})", true,
     "\"test\" is a string", "", ""},
    {"AnswerNumber", R"({"t":1,"event":"consent","network":"admob","answer":1,"enabled":true,"sent":null})",
     true, "\"answer\" is a number", "", ""},
    {"SentNumber", R"({"t":1,"event":"consent","network":"admob","answer":"agree","enabled":true,"sent":0})",
     true, "\"sent\" is a number", "", ""},
    {"EnabledString",
     R"({"t":1,"event":"consent","network":"admob","answer":"agree","enabled":"on","sent":null})", true,
     "\"enabled\" is a string", "", ""},
    {"TestModeString", R"({"t":1,"event":"settings","test_mode":"true"})", true, "\"test_mode\" is a string",
     "", ""},
    {"NotJson", "ads ads ads", true, "not JSON", "", ""},
    {"RawControlByte", "{\"t\":1,\x01\"event\":\"run\"}", true, "not JSON", "", ""},
    {"InvalidUtf8",
     with(R"("t":1,"event":"request","network":"ad)"
          "\xff"
          R"(mob","format":"interstitial")"),
     true, "not JSON", "", ""},
    {"AnArray", "[1,2,3]", true, "an array, not a JSON object", "", ""},
    {"ANumber", "42", true, "a number, not a JSON object", "", ""},
    {"AString", "\"run\"", true, "a string, not a JSON object", "", ""},
    {"Null", "null", true, "null, not a JSON object", "", ""},
    {"TornLastLine", R"({"t":21,"event":"fill","network":"adcol)", true, "not JSON", "", ""},
    // Lines that are used: their strings are printed with '?' for each control.
    {"ControlInNetwork",
     R"({"t":1,"event":"request","network":"ad\u0001mob\u001b[2J","format":"interstitial"})", false, "",
     "ad?mob?[2J", "ad?mob?[2J"},
    {"C1AndDelInReason",
     R"({"t":1,"event":"fail","network":"admob","format":"interstitial","latency":1,"reason":"No\u0085fill\u007f\u009b"})",
     false, "", "No?fill??", "No?fill??"},
    {"NewlineInPlacement", with(R"("t":1,"event":"break","placement":"win\n\rFAKE","ready":[],"shown":null)"),
     false, "", "win??FAKE", "win??FAKE"},
    {"ControlInSent",
     R"({"t":1,"event":"consent","network":"admob","answer":"agree","enabled":true,"sent":"a\u0000b"})",
     false, "", "sent: a?b", "<td>a?b</td>"},
    {"MarkupInNetwork", R"({"t":1,"event":"request","network":"<b>'x'</b>&","format":"interstitial"})", false,
     "", "<b>'x'</b>&", "<td>&lt;b&gt;&#39;x&#39;&lt;/b&gt;&amp;</td>"},
    {"UnknownEvent", R"({"t":1,"event":"a_newer_event","network":{"odd":true}})", false, "",
     "1 run, 1 game break, 0 missed", "1 run(s), 1 game break(s), 0 missed"},
};

// Runs the command twice in one directory, first on the good journal and then with the damaged
// line added, and compares. Using the same data directory and page both times matters, since the
// text names the journal by its path and would differ otherwise.
TEST_P(AdReportDamagedLine, IsSkippedAndCountedOrPrintedWithoutControls) {
    const DamagedLine& c = GetParam();
    TempDir dir;
    const std::string data_dir = dir.path().string();
    const std::string page = (dir.path() / "page.html").string();
    std::ofstream(dir.path() / "ads.jsonl") << kGoodJournal;
    const CommandOutcome good = report_command({"ads", "--data-dir", data_dir, "--html", page});
    ASSERT_EQ(good.code, 0) << good.err;
    // Confirms that the good journal raises no complaint, so anything on stderr in the second run
    // is due to the added line.
    ASSERT_EQ(good.err, "");
    // The damaged line as the journal's last (the torn line has no line feed after it).
    std::ofstream(dir.path() / "ads.jsonl") << kGoodJournal << c.line;
    const CommandOutcome damaged = report_command({"ads", "--data-dir", data_dir, "--html", page});
    // A damaged line must not cost the user the report: the command still succeeds and only
    // mentions the line on stderr.
    ASSERT_EQ(damaged.code, 0) << damaged.err;
    std::ifstream html(page);
    std::stringstream page_text;
    page_text << html.rdbuf();
    // Checked for every case and on all three outputs, because a refused line could still reach
    // the terminal through the message about it.
    EXPECT_FALSE(has_control(damaged.out)) << damaged.out;
    EXPECT_FALSE(has_control(damaged.err)) << damaged.err;
    EXPECT_FALSE(has_control(page_text.str()));
    if (c.skipped) {
        // Equality of the whole text is stronger than checking counts: a line that was refused
        // halfway, after adding to some sum, would show up here.
        EXPECT_EQ(damaged.out, good.out) << "the good lines are counted as before";
        EXPECT_NE(damaged.err.find("ads.jsonl: 1 line(s) are no journal entry and were skipped (line 12: "),
                  std::string::npos)
            << damaged.err;
        EXPECT_NE(damaged.err.find(c.problem), std::string::npos) << damaged.err;
    } else {
        // A line that is used gives no warning, even when some of its characters had to be
        // replaced.
        EXPECT_EQ(damaged.err, "");
        EXPECT_NE(damaged.out.find(c.shows), std::string::npos) << damaged.out;
        EXPECT_NE(damaged.out.find("1 run, "), std::string::npos) << damaged.out;
        // The page needs its own expected text because markup is escaped there, while the terminal
        // shows it unchanged.
        EXPECT_NE(page_text.str().find(c.page), std::string::npos) << page_text.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Journal, AdReportDamagedLine, ::testing::ValuesIn(kDamagedLines),
                         [](const ::testing::TestParamInfo<DamagedLine>& info) {
                             // The name becomes part of the test's name, so the names in the table
                             // must be unique and consist of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

// The number of lines is counted in full, but only the first five messages are kept, so a journal
// that is damaged throughout does not flood stderr or memory.
TEST(AdReport, ManyDamagedLinesAreAllCountedAndTheFirstFiveNamed) {
    std::string journal = kGoodJournal;
    for (int i = 0; i < 7; ++i) {
        journal += R"({"t":"late","event":"request","network":"admob","format":"banner"})"
                   "\n";
    }
    std::istringstream in(journal);
    const AdReport report = summarise_ad_journal(in);
    EXPECT_EQ(report.unreadable_lines, 7);
    ASSERT_EQ(report.problems.size(), 5U);
    EXPECT_EQ(report.problems.front(), "line 12: \"t\" is a string, not a finite number");
    // The refused lines name a banner that occurs nowhere else. A row for it would mean that the
    // row was created before the line had been checked.
    EXPECT_EQ(report.find("admob", "banner"), nullptr);
    EXPECT_EQ(report.find("admob", "interstitial")->requests, 2);
}

// Rescues a command that waits on the FIFO `path` for a writer (as one that opened it for
// reading would): after a while it opens and closes the writing end, so that such a command
// returns and the test fails on what it said instead of hanging.
class FifoRescue {
public:
    explicit FifoRescue(std::string path) : path_(std::move(path)), thread_([this] { watch(); }) {}
    // The thread has to be told to stop before it is joined: once the rescue has begun, its loop
    // ends only when done_ is set, and join() would wait for ever. Calling returned() a second
    // time does no harm.
    ~FifoRescue() {
        returned();
        thread_.join();
    }
    // The thread holds a pointer to this object, which therefore must stay where it is. Deleting
    // the copy operations also rules out moving.
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

    // Whether the command was still running when the rescue began.
    [[nodiscard]] bool rescued() {
        std::lock_guard<std::mutex> lock(mutex_);
        return rescued_;
    }
    // Marks the command as returned (the rescue stops).
    void returned() {
        {
            // The flag is set under the lock so that watch() cannot check it, find it false and go
            // to sleep just as it changes, missing the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        // Sent after the lock is released, so that the woken thread can take the mutex at once.
        wake_.notify_all();
    }

private:
    // Gives the command 10 seconds, and if it has not returned by then, keeps opening the writing
    // end until it has. Runs on thread_ and holds the mutex except while it waits or opens the
    // FIFO.
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns the value of the condition, so true means that the command came back in time and
        // false that the 10 seconds ran out.
        if (wake_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
            return;
        }
        rescued_ = true;
        // Repeated because one opening may come at a moment when no reader is waiting, or the
        // command may open the FIFO again.
        while (!done_) {
            // The lock is given up during the system calls so that returned() and rescued() are
            // not held up by them.
            lock.unlock();
            // With a reader waiting, the open succeeds and lets the reader's own open return;
            // closing then gives it end of file. Without a reader, O_NONBLOCK makes the open fail
            // at once, where a blocking one would hang this thread instead. There is no O_CREAT or
            // O_TRUNC, so in the cases that are no FIFO nothing is created or emptied.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
            lock.lock();
            // Waits up to 100 ms between attempts, to avoid a busy loop, but wakes at once when
            // the command has returned.
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
        }
    }

    std::string path_;
    // Guards done_ and rescued_. path_ is not changed after construction and is read without it.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool rescued_ = false;
    std::thread thread_;  // last: it starts once everything it uses is there
};

// One kind of thing that can stand where the journal should be, how to make it, and what the
// refusal must say.
struct FileCase {
    const char* name;
    std::function<bool(const std::filesystem::path&)> make;  // false: the case cannot be made here
    const char* says;
};

// Opening a FIFO for reading blocks until a writer comes, so the command has to look at the type
// of the file before it opens it. Each case also requires exit code 1, the path in the message and
// an empty stdout.
TEST(AdReport, AJournalThatIsNoRegularFileOrCannotBeReadIsRefusedAtOnceNamingIt) {
    const FileCase cases[] = {
        {"missing", [](const std::filesystem::path&) { return true; }, "no ad journal at "},
        {"directory",
         [](const std::filesystem::path& file) { return std::filesystem::create_directory(file); },
         "is a directory, not an ad journal file"},
        {"FIFO", [](const std::filesystem::path& file) { return ::mkfifo(file.c_str(), 0644) == 0; },
         "is a FIFO (named pipe), not an ad journal file"},
        {"socket",
         [](const std::filesystem::path& file) {
             // Zeroed at the start, which also supplies the null that ends sun_path, as
             // string::copy() below does not write one.
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // A socket path has to fit into sun_path with its ending null. On Linux that is 108
             // bytes, so a path of 107 characters just fits; with a longer temporary directory the
             // case is left out.
             if (file.string().size() >= sizeof(address.sun_path)) {
                 return false;
             }
             file.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // bind() is what creates the socket file; the socket does not need to listen.
             const bool bound =
                 fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
             if (fd >= 0) {
                 ::close(fd);  // the socket file stays
             }
             return bound;
         },
         "is a socket, not an ad journal file"},
        {"device",
         [](const std::filesystem::path& file) {
             // A symlink stands in for a device, as creating a device node needs privileges. It
             // works because the type is taken from the link's target, not from the link.
             std::filesystem::create_symlink("/dev/null", file);
             return true;
         },
         "is a character device, not an ad journal file"},
        {"unreadable",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << kGoodJournal;
             // The file is a good journal, so only the missing permission can be the reason for
             // the refusal.
             std::filesystem::permissions(file, std::filesystem::perms::none);
             return ::geteuid() != 0;  // permissions do not stop root
         },
         "cannot be read: Permission denied"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, because all of them put their file under the same name.
        TempDir dir;
        const std::filesystem::path file = dir.path() / "ads.jsonl";
        // What cannot be made in this environment is reported and passed over, and does not fail
        // the test.
        if (!c.make(file)) {
            std::cout << "[ SKIPPED  ] the " << c.name << " case cannot be made here\n";
            continue;
        }
        // Has to start before the command: the call below runs on this thread, which could do
        // nothing about it once it blocks.
        FifoRescue rescue(file.string());
        const CommandOutcome r = report_command({"ads", "--data-dir", dir.path().string()});
        // Called before rescued() is read, so that the answer is final: once done_ is set, the
        // thread no longer sets rescued_.
        rescue.returned();
        EXPECT_FALSE(rescue.rescued()) << "the command waited for a writer";
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no report of a journal that was not read";
    }
}

// The counterpart of the device case: links are followed, so what counts is that the target is a
// regular file.
TEST(AdReport, AJournalReachedThroughASymlinkIsRead) {
    TempDir dir;
    std::ofstream(dir.path() / "journal") << kGoodJournal;
    std::filesystem::create_symlink(dir.path() / "journal", dir.path() / "ads.jsonl");
    const CommandOutcome r = report_command({"ads", "--data-dir", dir.path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1 run, 1 game break, 0 missed"), std::string::npos) << r.out;
}

// The page is passed around: it names the journal, but not the directories it is in.
TEST(AdReport, ThePageNamesTheJournalByItsFileNameOnly) {
    TempDir dir;
    std::ofstream(dir.path() / "ads.jsonl") << kGoodJournal;
    const std::string page = (dir.path() / "page.html").string();
    const CommandOutcome r = report_command({"ads", "--data-dir", dir.path().string(), "--html", page});
    ASSERT_EQ(r.code, 0) << r.err;
    // The terminal output is for the person who ran the command, so there the full path is wanted.
    EXPECT_NE(r.out.find((dir.path() / "ads.jsonl").string()), std::string::npos)
        << "the text keeps the path";
    std::ifstream in(page);
    std::stringstream html;
    html << in.rdbuf();
    // Looks for the whole directory and then for its last part alone, since a path that was only
    // shortened would still give away the latter.
    EXPECT_EQ(html.str().find(dir.path().string()), std::string::npos);
    EXPECT_EQ(html.str().find(dir.path().filename().string()), std::string::npos);
    EXPECT_NE(html.str().find("<p>ads.jsonl &mdash; 1 run(s)"), std::string::npos);
    // Passing a path straight to ad_report_html shows that the directories are dropped there and
    // not by the command, so other callers get the same result.
    EXPECT_NE(ad_report_html(AdReport{}, "/home/someone/.local/share/convoy/ads.jsonl")
                  .find("<p>ads.jsonl &mdash;"),
              std::string::npos);
    EXPECT_EQ(ad_report_html(AdReport{}, "/home/someone/.local/share/convoy/ads.jsonl").find("someone"),
              std::string::npos);
}

}  // namespace
}  // namespace convoy
