#pragma once

#include <ostream>

#include "app/app_options.h"

namespace convoy {

// Runs the game with `options`; writes the summary line to `out` and messages to `err`.
// Returns the process exit code: 0 normal end, 1 a file that cannot be used (data
// directory, log, content, configuration, scene dump), 2 options that the stored progress
// or the screen list refuses (--level, --vehicle, --screen).
int run_game(const AppOptions& options, std::ostream& out, std::ostream& err);

// True when a window can be opened here ($DISPLAY or $WAYLAND_DISPLAY is set).
[[nodiscard]] bool display_available();

}  // namespace convoy
