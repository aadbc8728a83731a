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

}  // namespace convoy::testing
