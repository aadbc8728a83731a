#pragma once

#include <memory>
#include <optional>

#include "layouts/content/content_loader.h"

namespace convoy {

class Engine;

// What the screens are built from: the content files and the run's configuration.
struct GameSetup {
    GameContent content;
    ConfigContent config;
    // The screen the start-up screen moves on to once consent is settled; unset, the main
    // menu (the executable's --screen N).
    std::optional<int> after_start_up;
};

// The build's screen list, in order: 0 start-up, 1 main menu, 2 mode selection, 3 level
// selection, 4 vehicle selection (vehicleSelection), 5 the level screen, 6 the ad test
// panel, 7 the settings screen. The setup is shared by every later load of a screen. The
// "Adsmanager" template carries the configured ad layer from now on, whatever screen is
// loaded first.
inline constexpr int kSettingsScreen = 7;
void add_game_screens(Engine& engine, std::shared_ptr<const GameSetup> setup);

// The number of level slots of the level selection: the playable levels 1 to 9.
[[nodiscard]] int level_slot_count(const GameContent& content);

}  // namespace convoy
