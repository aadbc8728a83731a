// The ads' places on the screens that show them: no banner or medium rectangle stands over a
// title or a label (a text that is not a button's) of the screen under it, at any window size.
#include "layouts/ad_slots.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layouts/game_screens.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// A slot laid out in a window of `window` pixels, as the ad painter draws it.
ScreenRect drawn(const ShownBanner& slot, glm::vec2 window) {
    const float k = ui_canvas_scale(window);
    const AdBannerRect b = place_banner(slot, static_cast<int>(window.x / k), static_cast<int>(window.y / k));
    const glm::vec2 lo = glm::vec2{static_cast<float>(b.x), static_cast<float>(b.y)} * k;
    return {lo, lo + glm::vec2{static_cast<float>(b.width), static_cast<float>(b.height)} * k};
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

struct Screen {
    const char* name;
    int index;
    // Brings the screen to the moment the ads show over it (after its first frames).
    std::function<void(TestEngine&)> reach;
    bool medium_rect;
};

void into_level(TestEngine& t) {
    t.step_seconds(8.0);  // the intro, then the objective
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.step_seconds(1.0);
}

TEST(AdSlots, NoBannerOrMediumRectangleCoversATitleOrALabel) {
    const std::vector<Screen> screens{
        {"main menu", 1, [](TestEngine&) {}, false},
        {"mode selection", 2, [](TestEngine&) {}, false},
        {"level selection", 3, [](TestEngine&) {}, false},
        {"vehicle selection", 4, [](TestEngine&) {}, false},
        {"settings", kSettingsScreen, [](TestEngine&) {}, false},
        {"level", 5, into_level, false},
        {"level paused", 5,
         [](TestEngine& t) {
             into_level(t);
             ASSERT_TRUE(t.press("pauseButtonPress"));
             t.step_frames(2);
         },
         true},
        {"settings over the pause", 5,
         [](TestEngine& t) {
             into_level(t);
             ASSERT_TRUE(t.press("pauseButtonPress"));
             t.step_frames(2);
             ASSERT_TRUE(t.press("openSettings"));
             t.step_frames(2);
         },
         false},  // the medium rectangle is put away while the settings are open
    };
    const std::vector<glm::vec2> windows{{1280, 720}, {1920, 1080}, {960, 540}, {1366, 768},
                                         {1024, 768}, {2560, 1080}, {800, 600}, {1280, 800}};
    for (const Screen& s : screens) {
        TestEngine t;
        testing::install_shipped_game(t);
        ASSERT_TRUE(t->load_screen_now(s.index)) << s.name;
        t.step_frames(2);
        s.reach(t);
        ASSERT_EQ(t->screens().current(), s.index) << s.name;
        for (const glm::vec2 window : windows) {
            std::vector<ScreenRect> slots{drawn(layout::kBannerSlot, window)};
            if (s.medium_rect) {
                for (const ShownBanner& m : layout::kMediumRectSlots) {
                    slots.push_back(drawn(m, window));
                }
            }
            for (const UiElement& e : collect_ui_elements(t.engine(), window)) {
                const bool title_or_label = e.has_text && !e.text.empty() && e.text != " " && !e.button;
                if (!title_or_label) {
                    continue;
                }
                for (const ScreenRect& slot : slots) {
                    EXPECT_FALSE(overlap(e.rect, slot))
                        << s.name << " at " << window.x << "x" << window.y << ": an ad covers \"" << e.text
                        << "\" (" << (e.object ? e.object->name() : std::string("?")) << ")";
                }
            }
        }
    }
}

}  // namespace
}  // namespace convoy
