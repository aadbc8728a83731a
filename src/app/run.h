#pragma once

#include <ostream>

#include "app/app_options.h"

namespace convoy {

// Runs the game with `options`; writes the summary line to `out` and messages to `err`.
// Returns the process exit code (0 normal end, 1 a file that cannot be used).
int run_game(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace convoy
