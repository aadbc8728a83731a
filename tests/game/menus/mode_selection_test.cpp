/*
 * Checks that the mode selection's buttons move by a fixed offset from wherever the screen stands,
 * without a click sound, by placing it at two different indexes in a list of otherwise plain
 * screens.
 */
#include "game/menus/mode_selection.h"

#include <string>

#include <gtest/gtest.h>

#include "game/menus/screen_flow.h"
#include "support/menu_layouts.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

struct ModeCase {
    const char* button;
    int offset;
};

class ModeSelectionMoves : public ::testing::TestWithParam<ModeCase> {};

// The moves are relative: from the road's index 2, and from a mode selection placed
// further down a list.
TEST_P(ModeSelectionMoves, MoveRelativeToTheCurrentScreenSilently) {
    const ModeCase& c = GetParam();
    for (int at : {screen_index::kModeSelection, 4}) {
        TestEngine t;
        // Eight screens are enough for the farthest move, from 4 by +3 to 7; the lowest target is
        // 2 - 1 = 1.
        for (int i = 0; i < 8; ++i) {
            if (i == at) {
                t.add_screen("mode selection", testing::build_mode_selection);
            } else {
                std::string name = "Screen" + std::to_string(i);
                // The name is captured by value, because the builder runs after this pass of the
                // loop has ended.
                t.add_screen(name, [name](Engine& e) { e.create_object(name); });
            }
        }
        ASSERT_TRUE(t->load_screen_now(at));
        t.step_frames(1);
        ASSERT_TRUE(t.press(c.button));
        t.step_frames(1);
        EXPECT_EQ(t->screens().current(), at + c.offset) << "from " << at;
        EXPECT_EQ(testing::click_count(t.audio()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EachButton, ModeSelectionMoves,
                         ::testing::Values(ModeCase{"challengeMode", +1}, ModeCase{"freeMode", +3},
                                           ModeCase{"backbutton", -1}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace convoy
