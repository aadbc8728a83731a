// Progress problems as a player at a desktop meets them, in a real window under Xvfb: a
// dialog when the data directory cannot be used, and a notice while saves fail.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app_options.h"
#include "app/run.h"
#include "app_test_kit.h"
#include "platform/render/png_image.h"
#include "platform/storage/data_dir_lock.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kChildVariable = "CONVOY_PROGRESS_WINDOW_CHILD";

// In the test program: runs the test again under xvfb-run and takes its verdict (a skip
// where xvfb-run is missing). In that child: false, so the test goes on and draws.
bool ran_under_xvfb() {
    if (std::getenv(kChildVariable) != nullptr) {
        return false;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        []() { GTEST_SKIP() << "xvfb-run is not installed"; }();
        return true;
    }
    std::string output;
    const int status = testing::run_current_test_under_xvfb(
        kChildVariable, fs::path(CONVOY_TESTS_SOURCE_DIR) / "platform" / "window" / "lsan_window.supp",
        output);
    EXPECT_EQ(status, 0) << output;
    return true;
}

AppOptions window_run(const TempDir& dir, const std::string& shot, int frames) {
    AppOptions o;
    o.data_dir = dir.path().string();
    o.log_file = (dir.path() / "log.txt").string();
    o.screenshot = (dir.path() / shot).string();
    o.frames = frames;
    o.window_width = 640;
    o.window_height = 360;
    return o;
}

// Pixels of `image` in the rectangle [x0, x1) x [y0, y1) that are clearly red.
int red_pixels(const RgbImage& image, int x0, int y0, int x1, int y1) {
    int red = 0;
    for (int y = y0; y < y1 && y < image.height; ++y) {
        for (int x = x0; x < x1 && x < image.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                   static_cast<std::size_t>(x)) *
                                  3U;
            const int r = image.pixels[i];
            const int g = image.pixels[i + 1];
            const int b = image.pixels[i + 2];
            red += r > 110 && r > 2 * g && r > 2 * b ? 1 : 0;
        }
    }
    return red;
}

// Pixels that differ from the first one: text and a button on the dialog's plain ground.
int drawn_pixels(const RgbImage& image) {
    int drawn = 0;
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        drawn += image.pixels[i] != image.pixels[0] || image.pixels[i + 1] != image.pixels[1] ? 1 : 0;
    }
    return drawn;
}

TEST(ProgressWindow, ADataDirectoryThatCannotBeUsedIsExplainedInADialog) {
    if (ran_under_xvfb()) {
        return;
    }
    // prefs.json cannot be read (a directory in its place).
    TempDir unreadable;
    fs::create_directory(unreadable.path() / "prefs.json");
    testing::RunOutcome r = testing::run(window_run(unreadable, "unreadable.png", 3));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.summary.is_null());
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    std::optional<RgbImage> dialog = read_png((unreadable.path() / "unreadable.png").string());
    ASSERT_TRUE(dialog.has_value()) << "no dialog was drawn";
    EXPECT_GT(drawn_pixels(*dialog), 2000) << "the dialog is blank";
    EXPECT_TRUE(fs::is_directory(unreadable.path() / "prefs.json"));

    // Another copy of the game holds the directory.
    TempDir locked;
    std::string error;
    std::optional<DataDirLock> other = DataDirLock::acquire(locked.path(), error);
    ASSERT_TRUE(other.has_value()) << error;
    r = testing::run(window_run(locked, "locked.png", 3));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("is in use"), std::string::npos) << r.err;
    std::optional<RgbImage> in_use = read_png((locked.path() / "locked.png").string());
    ASSERT_TRUE(in_use.has_value()) << "no dialog was drawn";
    EXPECT_GT(drawn_pixels(*in_use), 2000) << "the dialog is blank";
}

// prefs.json links into a synced folder that is not mounted: every save fails, and the
// window says so at its top until a save succeeds.
TEST(ProgressWindow, ANoticeStaysWhileSavesFailAndGoesOnceOneSucceeds) {
    if (ran_under_xvfb()) {
        return;
    }
    TempDir dir;
    fs::create_symlink(dir.path() / "unmounted" / "prefs.json", dir.path() / "prefs.json");
    testing::RunOutcome r = testing::run(window_run(dir, "unsaved.png", 20));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.summary["saved"], false);
    std::optional<RgbImage> unsaved = read_png((dir.path() / "unsaved.png").string());
    ASSERT_TRUE(unsaved.has_value());
    EXPECT_GT(red_pixels(*unsaved, 160, 0, 480, 40), 1500) << "no notice at the top of the window";

    fs::create_directory(dir.path() / "unmounted");
    r = testing::run(window_run(dir, "saved.png", 20));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["saved"], true);
    std::optional<RgbImage> saved = read_png((dir.path() / "saved.png").string());
    ASSERT_TRUE(saved.has_value());
    EXPECT_LT(red_pixels(*saved, 160, 0, 480, 40), 100) << "the notice stayed after a save succeeded";
}

}  // namespace
}  // namespace convoy
