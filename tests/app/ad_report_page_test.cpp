// The report's page as a browser shows it: headless Chromium draws it and takes a
// screenshot, in which each chart's bars must be there in their colours.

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

}  // namespace
}  // namespace convoy
