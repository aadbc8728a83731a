#pragma once

#include "platform/engine/component.h"

namespace convoy {

// Opens the ad test panel with its mediation debugger from the main menu when the debugger
// key (F10 in the window) goes down, while the ad layer's debugLogEnable is on. It lives on
// the ad layer's object, so it outlasts every screen load; elsewhere the key does nothing.
class AdDebuggerShortcut final : public Component {
public:
    void update() override;
};

// The screens by their names in the screen list.
inline constexpr const char* kMainMenuScreen = "main menu";
inline constexpr const char* kAdTestPanelScreen = "ad test panel";

}  // namespace convoy
