/*
 * Checks the arithmetic that turns an anchored UI box into window pixels, the scale that
 * arithmetic rests on, and the hit test on the result. Table rows pass through ui_screen_rect and
 * are compared edge by edge. The expected edges fix the rule: window size times anchor, plus the
 * scaled offset, gives a point that sits at the same fraction of the box itself.
 */
#include "platform/ui/ui_rect.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace convoy {
namespace {

struct Placement {
    const char* what;
    // Fraction of the window and of the box alike: at {1, 1} with offset {-20, -10} in 1280 x 720,
    // the box's bottom-right lands on (1260, 710).
    glm::vec2 anchor;
    glm::vec2 position;
    glm::vec2 size;
    glm::vec2 window;
    // Shrinks the box about its anchor point: 200 x 100 at 0.8 becomes 160 x 80 around (640, 360),
    // so x runs from 560 to 720.
    glm::vec2 scale;
    glm::vec2 min;
    glm::vec2 max;
};

class UiRectPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(UiRectPlacement, LandsWhereTheAnchorPuts) {
    const Placement& p = GetParam();
    const ScreenRect r = ui_screen_rect(p.anchor, p.position, p.size, p.window, p.scale);
    EXPECT_NEAR(r.min.x, p.min.x, 1e-3F) << p.what;
    EXPECT_NEAR(r.min.y, p.min.y, 1e-3F) << p.what;
    EXPECT_NEAR(r.max.x, p.max.x, 1e-3F) << p.what;
    EXPECT_NEAR(r.max.y, p.max.y, 1e-3F) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiRectPlacement,
    ::testing::Values(
        Placement{"top-left at the reference size",
                  {0, 0},
                  {10, 20},
                  {100, 50},
                  {1280, 720},
                  {1, 1},
                  {10, 20},
                  {110, 70}},
        Placement{"centred", {0.5F, 0.5F}, {0, 0}, {200, 100}, {1280, 720}, {1, 1}, {540, 310}, {740, 410}},
        Placement{"bottom-right corner, offset inwards",
                  {1, 1},
                  {-20, -10},
                  {100, 50},
                  {1280, 720},
                  {1, 1},
                  {1160, 660},
                  {1260, 710}},
        Placement{"twice the reference: all doubles",
                  {0, 0},
                  {10, 20},
                  {100, 50},
                  {2560, 1440},
                  {1, 1},
                  {20, 40},
                  {220, 140}},
        // A wide window scales by its height and keeps corners in the real corners.
        Placement{
            "wide window, right edge", {1, 0}, {0, 0}, {100, 50}, {2560, 720}, {1, 1}, {2460, 0}, {2560, 50}},
        Placement{"pressed button at 0.8 keeps its centre",
                  {0.5F, 0.5F},
                  {0, 0},
                  {200, 100},
                  {1280, 720},
                  {0.8F, 0.8F},
                  {560, 320},
                  {720, 400}},
        Placement{"negative size is empty", {0, 0}, {5, 5}, {-10, -10}, {1280, 720}, {1, 1}, {5, 5}, {5, 5}},
        Placement{"empty window", {0.5F, 0.5F}, {10, 10}, {100, 100}, {0, 0}, {1, 1}, {0, 0}, {0, 0}}),
    [](const auto& info) { return convoy::testing::case_name(info.param.what); });

TEST(UiRect, CanvasScaleIsTheSmallerRatio) {
    EXPECT_FLOAT_EQ(ui_canvas_scale({1280, 720}), 1.0F);
    // 640 / 1280 is 0.5 and 720 / 720 is 1, so the width decides.
    EXPECT_FLOAT_EQ(ui_canvas_scale({640, 720}), 0.5F);
    EXPECT_FLOAT_EQ(ui_canvas_scale({1280, 1440}), 1.0F);
    EXPECT_FLOAT_EQ(ui_canvas_scale({0, 720}), 0.0F);
}

TEST(UiRect, ContainsIsHalfOpen) {
    const ScreenRect r{{10, 10}, {20, 20}};
    EXPECT_TRUE(r.contains({10, 10}));
    EXPECT_TRUE(r.contains({19.9F, 19.9F}));
    // The max edge is outside, so boxes that share an edge never both claim a point on it.
    EXPECT_FALSE(r.contains({20, 15}));
    EXPECT_FALSE(r.contains({9.9F, 15}));
}

}  // namespace
}  // namespace convoy
