#pragma once

#include <memory>

#include "layouts/game_screens.h"

namespace convoy::testing {

class TestEngine;

// The shipped content and configuration (assets/), as the executable loads them.
[[nodiscard]] std::shared_ptr<GameSetup> shipped_setup();

// The shipped game on `t`: its services (data in the test's temporary folder) and its
// screens, none loaded yet. Returns the setup the screens are built from.
std::shared_ptr<GameSetup> install_shipped_game(TestEngine& t);

}  // namespace convoy::testing
