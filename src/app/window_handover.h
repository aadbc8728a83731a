#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace convoy {

// The window executable's file name. The `convoy` executable links no window, OpenGL or
// sound library; a run that opens a window is handed over to this one, which links them.
inline constexpr const char* kWindowExecutableName = "convoy-window";

// Where the window executable may be, in the order they are tried, for the executable at
// `exe`: beside it (a build tree), then ../libexec/ (an installed game: bin/convoy and
// libexec/convoy-window).
[[nodiscard]] std::vector<std::filesystem::path> window_executable_places(const std::filesystem::path& exe);

// Replaces this process with the window executable found beside the running one
// (/proc/self/exe), with the same arguments and environment. Returns only when that fails:
// then `err` has a message naming the file and the reason, and the result is the exit code 1.
int hand_over_to_window(char** argv, std::ostream& err);

}  // namespace convoy
