#pragma once

#include <string>

namespace convoy {

class Engine;
class GameController;

// The level screen's controller: the GameController on the active object named
// "GameController"; null (nothing logged) when the screen has none.
[[nodiscard]] GameController* find_game_controller(const Engine& engine);

// A stored level or vehicle that the screen's layout cannot play (beyond the level objects,
// the vehicle list or the level time table): writes `problem` as one log line and ends the
// level through the controller's fail, whose dialog offers the way back to the menu. Once
// the level has ended (an earlier problem, a win, a fail) nothing more is logged or done.
void offer_way_back(Engine& engine, const std::string& problem);

// The screen index of the level selection.
inline constexpr int kLevelSelectionScreen = 3;

// A stored level that the screen cannot play (no level object, no entry in the level time
// table): writes `problem` (which names the stored value) as one log line and moves to the
// level selection, where a playable level is chosen. The level neither starts nor fails:
// no fail dialog, no ad, no analytics. Once asked (or once the level has ended) nothing
// more is logged or done.
void leave_for_level_selection(Engine& engine, const std::string& problem);

}  // namespace convoy
