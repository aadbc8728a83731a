// A level in a real window at each graphics quality, under Xvfb (Mesa's software renderer).
// Built with CONVOY_GLES (the gles preset) it draws through OpenGL ES 3.0, the renderer's
// WebGL 2 path, so these pictures check that path too.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/app_options.h"
#include "app_test_kit.h"
#include "platform/render/png_image.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

using testing::TempDir;

constexpr const char* kChildVariable = "CONVOY_APP_QUALITY_CHILD";

// Share of pixels whose channels differ by more than 48 in all between two same-size images.
double differing_share(const RgbImage& a, const RgbImage& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            d += std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
        }
        differ += d > 48 ? 1U : 0U;
    }
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size() / 3U);
}

// Share of pixels far from the picture's first pixel: 0 for a blank (or all black) frame.
double non_blank_share(const RgbImage& image) {
    RgbImage blank = image;
    for (std::size_t i = 0; i + 2 < blank.pixels.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            blank.pixels[i + c] = image.pixels[c];
        }
    }
    return differing_share(image, blank);
}

// Level 1 (open from the start) driven for 7 s at 20 frames per second, from the level screen on, in a small
// window.
std::optional<RgbImage> level_shot(QualityChoice quality, const std::string& name) {
    TempDir dir;
    AppOptions o;
    o.data_dir = dir.path().string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.screenshot = (dir.path() / name).string();
    o.window_width = 640;
    o.window_height = 360;
    o.window_size_given = true;
    o.autoplay = AutoplayMode::kDrive;
    o.screen = 5;
    o.level = 1;
    o.fps = 20.0;
    o.frames = 140;
    o.quality = quality;
    o.quality_given = true;
    const testing::RunOutcome r = testing::run(o);
    EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
    return read_png(o.screenshot);
}

TEST(QualityScreenshots, ALevelIsDrawnAtBothQualitiesAndHighLooksOtherThanLow) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    const std::optional<RgbImage> high = level_shot(QualityChoice::kHigh, "high.png");
    const std::optional<RgbImage> low = level_shot(QualityChoice::kLow, "low.png");
    ASSERT_TRUE(high.has_value());
    ASSERT_TRUE(low.has_value());
    for (const RgbImage* shot : {&*high, &*low}) {
        EXPECT_EQ(shot->width, 640);
        EXPECT_EQ(shot->height, 360);
        // The land, the sky, the vehicle and the HUD: most of the picture is not one colour.
        EXPECT_GT(non_blank_share(*shot), 0.5) << (shot == &*high ? "high" : "low") << " is blank";
    }
    // Shadows and the land's detail: a few per cent of the pixels (4 % at 1280 x 720).
    EXPECT_GT(differing_share(*high, *low), 0.01) << "high and low look alike";
}

}  // namespace
}  // namespace convoy
