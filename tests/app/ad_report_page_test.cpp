// The report's page as a browser shows it: headless Chromium draws it and takes a
// screenshot, in which each chart's bars must be there in their colours, and dumps its DOM,
// in which the tables must be.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/ad_report.h"
#include "app/app_test_kit.h"
#include "platform/render/png_image.h"

extern char** environ;

namespace convoy {
namespace {

using testing::TempDir;

// Runs `args` (found on PATH, without a shell) with its output in `log`; its exit status,
// or -1 when it could not be started.
int run_program(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pixels within a small distance of the colour (r, g, b).
int pixels_of(const RgbImage& image, int r, int g, int b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const int dr = image.pixels[i] - r;
        const int dg = image.pixels[i + 1] - g;
        const int db = image.pixels[i + 2] - b;
        n += dr * dr + dg * dg + db * db < 300 ? 1 : 0;
    }
    return n;
}

constexpr const char* kJournal = R"({"event":"run","started":1}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":2,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":3,"event":"show","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":3,"event":"break","first":"admob","second":"adcolony","ready":["admob"],"shown":"admob"}
{"t":4,"event":"request","network":"adcolony","format":"interstitial","placement":"z"}
{"t":7,"event":"fail","network":"adcolony","format":"interstitial","placement":"z","latency":3,"reason":"No fill"}
{"t":8,"event":"request","network":"adcolony","format":"interstitial","placement":"z"}
{"t":10,"event":"fill","network":"adcolony","format":"interstitial","placement":"z","latency":2}
{"t":12,"event":"break","first":"unity","second":"none","ready":["adcolony"],"shown":null}
)";

TEST(AdReportPage, ChromiumDrawsEveryChart) {
    TempDir dir;
    const std::string version_log = (dir.path() / "version.txt").string();
    if (run_program({"chromium", "--version"}, version_log) != 0) {
        GTEST_SKIP() << "chromium cannot run here: " << read_file(version_log);
    }
    std::istringstream journal(kJournal);
    const std::string page = (dir.path() / "report.html").string();
    std::ofstream(page) << ad_report_html(summarise_ad_journal(journal), "ads.jsonl");
    const std::string shot = (dir.path() / "report.png").string();
    const std::string log = (dir.path() / "chromium.txt").string();
    // Root (as in CI) needs --no-sandbox; a private profile keeps the run from touching the
    // user's own.
    const int status =
        run_program({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                     "--user-data-dir=" + (dir.path() / "profile").string(), "--window-size=1280,1000",
                     "--screenshot=" + shot, "file://" + page},
                    log);
    ASSERT_EQ(status, 0) << read_file(log);
    const std::optional<RgbImage> image = read_png(shot);
    ASSERT_TRUE(image) << "no screenshot: " << read_file(log);
    EXPECT_EQ(image->width, 1280);
    // Each chart in its own colour: fill rate, shows per break, latency median and p95.
    EXPECT_GT(pixels_of(*image, 0x1f, 0x77, 0xb4), 1000) << "fill-rate bars";
    EXPECT_GT(pixels_of(*image, 0x2c, 0xa0, 0x2c), 1000) << "shows-per-break bars";
    EXPECT_GT(pixels_of(*image, 0xff, 0x7f, 0x0e), 500) << "median latency bars";
    EXPECT_GT(pixels_of(*image, 0xd6, 0x27, 0x28), 500) << "p95 latency bars";
}

// Run 1 in test mode: the main menu's break shows AdMob after Unity Ads was not ready, a
// pause break is skipped while the window is unfocused, the win break misses (AdColony was
// ready, the chain asked Unity Ads only).
constexpr const char* kPlacementJournal = R"({"event":"run","started":1}
{"t":0.1,"event":"settings","test_mode":true,"networks":{"admob":true}}
{"t":0.2,"event":"consent","network":"unity","answer":"decline","enabled":true,"sent":"gdpr.consent=false"}
{"t":1,"event":"request","network":"admob","format":"interstitial","placement":"u"}
{"t":2,"event":"fill","network":"admob","format":"interstitial","placement":"u","latency":1}
{"t":5,"event":"show","network":"admob","format":"interstitial","placement":"u","latency":3}
{"t":5,"event":"revenue","network":"admob","format":"interstitial","placement":"u","ecpm":10,"value":0.01,"currency":"USD","test":true}
{"t":5,"event":"break","placement":"main_menu","first":"unity","second":"admob","ready":["admob"],"tried":["unity","admob"],"shown":"admob","revenue":0.01}
{"t":9,"event":"close","network":"admob","format":"interstitial","placement":"u","latency":4}
{"t":12,"event":"break","placement":"pause","first":"admob","second":"none","ready":[],"tried":[],"shown":null,"revenue":0,"skipped":"unfocused"}
{"t":14,"event":"break","placement":"pause","first":"admob","second":"none","ready":[],"tried":[],"shown":null,"revenue":0,"skipped":"unfocused"}
{"t":20,"event":"break","placement":"win","first":"unity","second":"none","ready":["adcolony"],"tried":["unity"],"shown":null,"revenue":0}
)";

// The page the command writes, as Chromium has it: the placement table and the waterfall are
// in its text, their colours on the screen, and no directory of the journal anywhere.
TEST(AdReportPage, ChromiumShowsThePlacementsAndTheWaterfallWithoutTheJournalsDirectory) {
    TempDir dir;
    const std::string version_log = (dir.path() / "version.txt").string();
    if (run_program({"chromium", "--version"}, version_log) != 0) {
        GTEST_SKIP() << "chromium cannot run here: " << read_file(version_log);
    }
    std::ofstream(dir.path() / "ads.jsonl") << kPlacementJournal;
    const std::string page = (dir.path() / "report.html").string();
    std::ostringstream out;
    std::ostringstream err;
    const std::string data_dir = dir.path().string();
    const std::vector<const char*> argv{"convoy",         "report", "ads",       "--data-dir",
                                        data_dir.c_str(), "--html", page.c_str()};
    ASSERT_EQ(run_report_command(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();

    const std::string dom = (dir.path() / "dom.html").string();
    const std::vector<std::string> chromium{"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                            "--user-data-dir=" + (dir.path() / "profile").string()};
    std::vector<std::string> dump = chromium;
    dump.insert(dump.end(), {"--dump-dom", "file://" + page});
    ASSERT_EQ(run_program(dump, dom), 0) << read_file(dom);
    const std::string text = read_file(dom);
    for (const char* part : {
             "<tr><td>main_menu</td><td>1</td><td>1</td><td>1</td><td>0</td><td>0</td><td>$0.0100</td></tr>",
             "<tr><td>pause</td><td>2</td><td>0</td><td>0</td><td>0</td><td>2</td><td>$0.0000</td></tr>",
             "<tr><td>win</td><td>1</td><td>1</td><td>0</td><td>1</td><td>0</td><td>$0.0000</td></tr>",
             "<span class=\"net none\">Unity Ads: not ready</span> → <span class=\"net shown\">AdMob: "
             "shown</span>",
             "<td class=\"outcome shown\">shown by AdMob</td>",
             "<td class=\"outcome skipped\">skipped: unfocused</td>",
             "<td class=\"outcome missed\">nothing shown (missed; ready: AdColony)</td>",
             "The revenue is the simulation's estimate",
             "<td>Unity Ads</td><td>decline</td><td>on</td><td>gdpr.consent=false</td>",
         }) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // The waterfall in the journal's order.
    EXPECT_LT(text.find("<td>5.0 s</td>"), text.find("<td>12.0 s</td>"));
    EXPECT_LT(text.find("<td>14.0 s</td>"), text.find("<td>20.0 s</td>"));
    EXPECT_EQ(read_file(page).find(data_dir), std::string::npos) << "the page names the file only";
    EXPECT_EQ(text.find(data_dir), std::string::npos);

    const std::string shot = (dir.path() / "report.png").string();
    const std::string log = (dir.path() / "chromium.txt").string();
    std::vector<std::string> picture = chromium;
    picture.insert(picture.end(), {"--hide-scrollbars", "--window-size=1280,1800", "--screenshot=" + shot,
                                   "file://" + page});
    ASSERT_EQ(run_program(picture, log), 0) << read_file(log);
    const std::optional<RgbImage> image = read_png(shot);
    ASSERT_TRUE(image) << "no screenshot: " << read_file(log);
    // The placement chart's skipped bar (pause: 2 of 2 breaks, the longest) and its legend.
    EXPECT_GT(pixels_of(*image, 0x94, 0x67, 0xbd), 1500) << "skipped bars";
    // The waterfall's chips: the network that showed, the one that was not ready.
    EXPECT_GT(pixels_of(*image, 0x2c, 0xa0, 0x2c), 400) << "shown chips and bars";
    EXPECT_GT(pixels_of(*image, 0xe4, 0xe4, 0xe4), 400) << "not-ready chips";
}

}  // namespace
}  // namespace convoy
