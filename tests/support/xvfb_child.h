#pragma once

#include <filesystem>
#include <string>

namespace convoy::testing {

// Runs the current test again, alone, in a child process of this test program under
// xvfb-run (Mesa's software renderer, SDL's dummy audio driver), with `child_variable` set
// so the child knows to draw for real and `lsan_suppressions` as its LeakSanitizer
// suppressions. Fills `output` with what the child printed; returns its exit status
// (128 + signal when it was killed, -1 when it could not be started).
int run_current_test_under_xvfb(const char* child_variable, const std::filesystem::path& lsan_suppressions,
                                std::string& output);

// Where a test that draws for real runs: here (in the child under Xvfb, or on a $DISPLAY
// when there is no xvfb-run), again under Xvfb, or nowhere (skipped).
enum class DisplayPlan { kHere, kRerun, kSkip };
[[nodiscard]] DisplayPlan plan_display(const char* child_variable);

// Runs the current test under Xvfb (run_current_test_under_xvfb with the window tests'
// LeakSanitizer suppressions), trying again when xvfb-run loses a race for a display
// number; adds a test failure with the child's output when it fails.
void rerun_current_test_under_xvfb(const char* child_variable);

}  // namespace convoy::testing

// Runs the rest of the test body where it can draw: returns after rerunning it under Xvfb,
// or skips it without a display.
#define CONVOY_DRAW_WITH_A_DISPLAY(child_variable)                                                    \
    do {                                                                                              \
        const ::convoy::testing::DisplayPlan plan_ = ::convoy::testing::plan_display(child_variable); \
        if (plan_ == ::convoy::testing::DisplayPlan::kSkip) {                                         \
            GTEST_SKIP() << "no display and no xvfb-run";                                             \
        }                                                                                             \
        if (plan_ == ::convoy::testing::DisplayPlan::kRerun) {                                        \
            ::convoy::testing::rerun_current_test_under_xvfb(child_variable);                         \
            return;                                                                                   \
        }                                                                                             \
    } while (false)

namespace convoy::testing {}  // namespace convoy::testing
