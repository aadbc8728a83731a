#pragma once

#include "platform/engine/engine.h"

namespace convoy::testing {

// A small level screen around GameController: its dialogs (hidden), three control panels
// (hidden), the cash and objective texts, the canvas flags, a SoundManager with music and
// rccCam sources, an audio listener, and one button per controller operation, each named
// after the operation ("pauseButtonPress", "nextButton", ...). Objects are named:
// "GameController", "WinDialog", "FailDialog", "PauseDialog", "RateUsDialog",
// "Controls0".."Controls2", "CashText", "ObjectiveText", "Canvas", "SoundManager",
// "Music", "rccCam", "Camera".
void build_level_controller_screen(Engine& engine);

// Screens 0 to 5 as on the challenge road, with the level controller screen at `level_index`
// and named empty screens elsewhere ("screen 1" ...).
void add_road_with_level_screen(Engine& engine, int level_index = 5);

}  // namespace convoy::testing
