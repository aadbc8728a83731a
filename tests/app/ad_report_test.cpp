/*
 * Checks the ad report from a journal of JSON lines up to its printed table and HTML page. One
 * test summarises a fixed journal and compares the figures, the text and the page; another runs
 * the report command in process and checks its exit codes and messages. The last lets a headless
 * autoplay run write the journal first, so what the game writes and what the report reads have to
 * agree.
 */
#include "app/ad_report.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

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

// The AdMob figures add up over both runs: two requests in each make 4, two fills and one make 3,
// so the fill rate is 3 / 4 = 0.75.
TEST(AdReport, SumsEachNetworkAndFormatOverEveryRunAndListsTheMissedBreaks) {
    std::istringstream in(kJournal);
    const AdReport report = summarise_ad_journal(in);
    EXPECT_EQ(report.runs, 2);
    EXPECT_EQ(report.breaks, 2);
    // A line that cannot be parsed is counted and passed over; the totals of the lines before it
    // still stand.
    EXPECT_EQ(report.unreadable_lines, 1) << "the torn last line";
    const AdReportRow* admob = report.find("admob", "interstitial");
    ASSERT_NE(admob, nullptr);
    EXPECT_EQ(admob->requests, 4);
    EXPECT_EQ(admob->fills, 3);
    EXPECT_EQ(admob->shows, 1);
    EXPECT_DOUBLE_EQ(admob->fill_rate(), 0.75);
    // The waits are 1, 2, 3 and 9 s, the last from the failed request. The median is the recorded
    // value 2, not the midpoint 2.5, and a 95th percentile of 9 shows that the wait of a failure
    // counts as well as that of a fill.
    EXPECT_DOUBLE_EQ(admob->latency_percentile(0.5), 2.0);
    EXPECT_DOUBLE_EQ(admob->latency_percentile(0.95), 9.0);
    // A break is a miss when nothing was shown although a network was ready. AdColony counts as
    // ready here even though the break asked for Unity and had no second choice.
    ASSERT_EQ(report.misses.size(), 1U);
    EXPECT_EQ(report.misses[0].run, 2);
    EXPECT_EQ(report.misses[0].first, "unity");
    EXPECT_EQ(report.misses[0].ready, std::vector<std::string>{"adcolony"});

    const std::string text = ad_report_text(report, "ads.jsonl");
    EXPECT_NE(text.find("2 runs, 2 game breaks, 1 missed"), std::string::npos) << text;
    // The spacing is part of the check, so a change of column width must be made here too. The
    // 0.50 is shows per break: one show over the two breaks of the journal.
    EXPECT_NE(text.find("AdMob       interstitial         4      3      1     75.0%      1        0.50     "
                        "2.00s     9.00s"),
              std::string::npos)
        << text;
    // Networks are stored by short keys but printed by display name: "unity" becomes "Unity Ads"
    // and "adcolony" becomes "AdColony".
    EXPECT_NE(text.find("run 2, 20.0 s: asked Unity Ads then none; ready: AdColony"), std::string::npos)
        << text;

    const std::string html = ad_report_html(report, "ads.jsonl");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos) << "self-contained";
    std::size_t charts = 0;
    // Resumes one character past each match, so every chart is counted once and the loop ends at
    // npos.
    for (std::size_t at = html.find("<svg class=\"chart\""); at != std::string::npos;
         at = html.find("<svg class=\"chart\"", at + 1)) {
        ++charts;
    }
    EXPECT_EQ(charts, 3U);
}

struct CommandOutcome {
    int code = 0;
    std::string out;
    std::string err;
};

// Calls the command as the executable would, with the program and subcommand names in front. The
// pointers in argv refer to the strings of `args`, which is why `args` must stay unchanged until
// the call has returned.
CommandOutcome report_command(std::vector<std::string> args) {
    std::vector<const char*> argv{"convoy", "report"};
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = run_report_command(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// Exit code 1 stands for a file that is missing or cannot be written, 2 for arguments the command
// does not know. The order matters: the journal is absent for the first call and written only
// before the last, whose failure can then come only from the page's path.
TEST(AdReport, CommandNamesWhatIsWrong) {
    TempDir dir;
    CommandOutcome missing = report_command({"ads", "--data-dir", dir.path().string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no ad journal at " + (dir.path() / "ads.jsonl").string()), std::string::npos)
        << missing.err;
    EXPECT_EQ(report_command({"adverts"}).code, 2);
    EXPECT_EQ(report_command({"ads", "--colour"}).code, 2);
    std::ofstream(dir.path() / "ads.jsonl") << kJournal;
    CommandOutcome unwritable = report_command(
        {"ads", "--data-dir", dir.path().string(), "--html", (dir.path() / "no/such/dir/r.html").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("cannot be written"), std::string::npos);
}

// What a player's run leaves behind is what the report reads.
TEST(AdReport, AnAutoplayRunFollowedByTheReportPrintsItsTableAndWritesThePage) {
    TempDir dir;
    AppOptions options = testing::headless(dir);
    options.autoplay = AutoplayMode::kDrive;
    ASSERT_EQ(testing::run(options).exit_code, 0);
    const std::string page = (dir.path() / "report.html").string();
    // Reads from the directory the run used as its data directory, where its ads.jsonl was left.
    CommandOutcome r = report_command({"ads", "--data-dir", dir.path().string(), "--html", page});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1 run, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("network     format        requests  fills  fails"), std::string::npos);
    // The start-up requests of every network, and the level's win break.
    for (const char* row : {"AdMob       banner", "Unity Ads   interstitial", "AppLovin    rewarded",
                            "Chartboost  interstitial", "AdColony    interstitial"}) {
        EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
    }
    // At least one break has to be in the journal, or the page's shows-per-break figures would
    // rest on nothing.
    EXPECT_EQ(r.out.find("0 game breaks"), std::string::npos) << r.out;
    std::ifstream html(page);
    std::stringstream text;
    text << html.rdbuf();
    EXPECT_NE(text.str().find("<rect class=\"bar\""), std::string::npos);
}

}  // namespace
}  // namespace convoy
