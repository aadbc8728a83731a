// The game in a real window: the autoplay under Xvfb (Mesa's software renderer) with
// screenshots of the main menu, a level being driven and the win dialog.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ads/mediation/ads_manager.h"
#include "app/app_options.h"
#include "app/run.h"
#include "app_test_kit.h"
#include "platform/engine/engine.h"
#include "platform/render/png_image.h"
#include "platform/window/window.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// Libraries that SDL and Mesa load at run time stay loaded to the end of the test program,
// so that LeakSanitizer can name them in its report and lsan_window.supp can match them.
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The test runs again in a child process under xvfb-run, marked by this variable.
constexpr const char* kChildVariable = "CONVOY_APP_WINDOW_CHILD";

bool xvfb_run_found() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Runs this test alone in this program under xvfb-run; returns its exit status and output.
int rerun_under_xvfb(std::string& output) {
    return testing::run_current_test_under_xvfb(
        kChildVariable, fs::path(CONVOY_TESTS_SOURCE_DIR) / "platform" / "window" / "lsan_window.supp",
        output);
}

// Share of pixels that differ clearly between two pictures of the same size.
double differing_share(const RgbImage& a, const RgbImage& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            d += std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
        }
        differ += d > 48 ? 1U : 0U;
    }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size() / 3U);
}

// Share of pixels far from the picture's first pixel: 0 for a blank frame.
double non_blank_share(const RgbImage& image) {
    RgbImage blank = image;
    for (std::size_t i = 0; i + 2 < blank.pixels.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            blank.pixels[i + c] = image.pixels[c];
        }
    }
    return differing_share(image, blank);
}

AppOptions window_run(const TempDir& dir, const std::string& shot) {
    AppOptions o;
    o.data_dir = dir.path().string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.screenshot = (dir.path() / shot).string();
    // A small window keeps the software renderer quick.
    o.window_width = 640;
    o.window_height = 360;
    o.window_size_given = true;
    return o;
}

// In the test's own process: runs it again under Xvfb, reports, and returns. The child
// (under Xvfb) goes on with the test body.
#define CONVOY_RUN_UNDER_XVFB()                                                \
    if (std::getenv(kChildVariable) == nullptr) {                              \
        if (!xvfb_run_found()) {                                               \
            GTEST_SKIP() << "xvfb-run is not installed";                       \
        }                                                                      \
        std::string output;                                                    \
        const int status = rerun_under_xvfb(output);                           \
        if (output.find("[  SKIPPED ]") != std::string::npos && status == 0) { \
            GTEST_SKIP() << output;                                            \
        }                                                                      \
        EXPECT_EQ(status, 0) << output;                                        \
        return;                                                                \
    }

TEST(WindowScreenshots, MainMenuLevelAndWinDialogAreDrawnAndDiffer) {
    CONVOY_RUN_UNDER_XVFB();
    TempDir dir;
    // The frame of the win: a headless autoplay at 20 frames per second ends 3 s (60
    // frames) after the level does; the window run stops 1 s before that, with the win
    // dialog up and the next ad not yet shown.
    AppOptions headless = testing::headless(dir);
    headless.autoplay = AutoplayMode::kDrive;
    headless.fps = 20.0;
    TempDir headless_dir;
    headless.data_dir = headless_dir.path().string();
    const testing::RunOutcome planned = testing::run(headless);
    ASSERT_EQ(planned.summary["result"], "win") << planned.err;
    const int end_frame = planned.summary["frames"].get<int>();

    AppOptions level = window_run(dir, "level.png");
    level.autoplay = AutoplayMode::kDrive;
    level.fps = 20.0;
    level.frames = end_frame - 500;  // driving, some 25 s before the finish
    testing::RunOutcome r = testing::run(level);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["screen"], 5);  // the level screen

    // A fresh data directory, as the planning run had: the same menus, the same frames.
    TempDir win_dir;
    AppOptions win = window_run(win_dir, "win.png");
    win.autoplay = AutoplayMode::kDrive;
    win.fps = 20.0;
    win.frames = end_frame - 40;  // the win dialog is up; the next ad comes later
    win.dump_scene = (win_dir.path() / "scene.json").string();
    r = testing::run(win);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["level"], 1);
    EXPECT_EQ(r.summary["stored_level"], 2) << "the win stores the next level";
    std::ifstream scene_file(win.dump_scene);
    const nlohmann::json scene = nlohmann::json::parse(scene_file);
    bool win_dialog_shown = false;
    for (const auto& object : scene["objects"]) {
        win_dialog_shown =
            win_dialog_shown || (object["name"] == "LevelCompleteDialog" && object["active"] == true);
    }
    EXPECT_TRUE(win_dialog_shown);
    fs::copy_file(win_dir.path() / "win.png", dir.path() / "win.png");

    // Consent is stored now: the start-up screen passes on to the main menu by itself.
    AppOptions menu = window_run(dir, "menu.png");
    menu.frames = 420;  // the menu, after its 2 s splash
    r = testing::run(menu);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["screen"], 1);  // the main menu

    std::vector<RgbImage> shots;
    for (const char* name : {"menu.png", "level.png", "win.png"}) {
        std::optional<RgbImage> image = read_png((dir.path() / name).string());
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 640) << name;
        EXPECT_EQ(image->height, 360) << name;
        EXPECT_GT(non_blank_share(*image), 0.05) << name << " is blank";
        shots.push_back(std::move(*image));
    }
    EXPECT_GT(differing_share(shots[0], shots[1]), 0.05) << "menu and level look alike";
    EXPECT_GT(differing_share(shots[0], shots[2]), 0.05) << "menu and win look alike";
    EXPECT_GT(differing_share(shots[1], shots[2]), 0.05) << "level and win look alike";
}

// F10 in the window on the main menu, with the ad trace on, opens the ad test panel, whose
// debugger table is drawn below its buttons.
TEST(WindowScreenshots, F10OnTheMainMenuOpensTheMediationDebugger) {
    CONVOY_RUN_UNDER_XVFB();
    TempDir dir;
    testing::TestEngine t(1.0 / 20.0);
    (void)testing::install_shipped_game(t);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(0));
    const std::string shot = (dir.path() / "debugger.png").string();
    std::optional<ScreenRect> table;
    int pressed_at = -1;
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.frames = 160;
    options.fixed_step = 1.0 / 20.0;
    options.max_fps = 0;
    options.vsync = false;
    options.multisample = false;
    options.sound = false;
    options.screenshot = shot;
    options.before_frame = [&](WindowControl& control) {
        if (pressed_at < 0 && t->screens().current() == 1) {
            if (auto* ads = t->find_component<AdsManager>()) {
                ads->debugLogEnable = true;
            }
            control.push_debugger_key();
            pressed_at = static_cast<int>(control.frames_run());
        }
        table = control.ui_rect_of("Debugger admob interstitial");
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    ASSERT_GE(pressed_at, 0) << "the main menu came";
    EXPECT_EQ(t->screens().name(t->screens().current()), "ad test panel");
    ASSERT_TRUE(table.has_value()) << "the debugger's table is on screen";
    EXPECT_GT(table->min.y, 360.0F * 0.5F) << "below the buttons";
    std::optional<RgbImage> image = read_png(shot);
    ASSERT_TRUE(image.has_value());
    // The table's cell holds drawn text: its pixels are not all of one colour.
    RgbImage cell;
    cell.width = static_cast<int>(table->size().x);
    cell.height = static_cast<int>(table->size().y);
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(table->min.y + y) * 640U +
                                    static_cast<std::size_t>(table->min.x + x)) *
                                   3U;
            cell.pixels.insert(cell.pixels.end(), image->pixels.begin() + at, image->pixels.begin() + at + 3);
        }
    }
    EXPECT_GT(non_blank_share(cell), 0.02) << "the interstitial cell's text is drawn";
}

}  // namespace
}  // namespace convoy
