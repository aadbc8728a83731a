// The nine playable levels as a player sees them from the chase camera at the start: each
// frame's ground is land with shading and detail, not one flat colour, and no two levels
// look alike.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/render/png_image.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/window/window.h"
#include "support/image_compare.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// (This test program's dlclose, which keeps SDL's and Mesa's libraries loaded for
// LeakSanitizer, is in level_screen_render_test.cpp.)

namespace convoy {
namespace {

// A pixel counts as different when its channels differ by more than this, summed.
constexpr int kClearDifference = 40;

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_LEVEL_THUMBNAILS_CHILD";
constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct Patch {
    int x0, y0, x1, y1;
};
// The ground below the horizon on either side of the vehicle, road and shoulders included,
// clear of the on-screen controls (at 480 x 270).
constexpr std::array<Patch, 2> kGround{{{100, 140, 200, 260}, {280, 140, 380, 260}}};

struct Stats {
    std::array<double, 3> mean{};
    double spread = 0.0;  // standard deviation of the brightness, 0..255
};

Stats ground_stats(const RgbImage& image) {
    std::vector<double> brightness;
    Stats s;
    for (const Patch& p : kGround) {
        for (int y = p.y0; y < p.y1; ++y) {
            for (int x = p.x0; x < p.x1; ++x) {
                const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x)) *
                               3U;
                double b = 0.0;
                for (std::size_t c = 0; c < 3; ++c) {
                    s.mean[c] += image.pixels[i + c];
                    b += image.pixels[i + c] / 3.0;
                }
                brightness.push_back(b);
            }
        }
    }
    double mean_b = 0.0;
    for (double b : brightness) {
        mean_b += b;
    }
    mean_b /= static_cast<double>(brightness.size());
    double var = 0.0;
    for (double b : brightness) {
        var += (b - mean_b) * (b - mean_b);
    }
    s.spread = std::sqrt(var / static_cast<double>(brightness.size()));
    for (double& m : s.mean) {
        m /= static_cast<double>(brightness.size());
    }
    return s;
}

TEST(LevelThumbnails, NineLevelsShowLandOfTheirOwnThatIsNotOneFlatColour) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    std::vector<RgbImage> frames;
    for (int level = 1; level <= 9; ++level) {
        TestEngine t;
        testing::install_shipped_game(t);
        t.prefs().set_int("GDPRPolicy", 1);
        t.prefs().set_int("levelno", level);
        ASSERT_TRUE(t->load_screen_now(5));
        auto* chase = t->find_component<CameraController>();
        ASSERT_NE(chase, nullptr);
        ASSERT_TRUE(t.step_until([&] { return chase->is_active_and_enabled(); }, 15.0));
        ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
        const std::string shot = ::testing::TempDir() + "/level-" + std::to_string(level) + "-" +
                                 std::to_string(::getpid()) + ".png";
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.frames = 30;
        options.fixed_step = 1.0 / 30.0;
        options.max_fps = 0;
        options.vsync = false;
        options.multisample = false;
        options.sound = false;
        options.quality = QualityChoice::kHigh;
        options.screenshot = shot;
        ASSERT_EQ(run_window(t.engine(), options), 0);
        std::optional<RgbImage> image = read_png(shot);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, kWidth);
        const Stats s = ground_stats(*image);
        EXPECT_GT(s.spread, 4.0) << "level " << level << ": the ground is one flat colour";
        // Not the sand of a bare grid either.
        EXPECT_FALSE(std::abs(s.mean[0] - 179.0) < 8.0 && std::abs(s.mean[1] - 171.0) < 8.0 &&
                     std::abs(s.mean[2] - 137.0) < 8.0)
            << "level " << level;
        frames.push_back(std::move(*image));
        std::remove(shot.c_str());
    }
    for (std::size_t a = 0; a < frames.size(); ++a) {
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            EXPECT_GT(testing::share_different(frames[a], frames[b], kClearDifference), 0.06)
                << "levels " << a + 1 << " and " << b + 1 << " look alike";
        }
    }
}

}  // namespace
}  // namespace convoy
