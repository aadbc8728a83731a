#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class MainMenuScipt;

// On the main menu: when the menu opens it plays the menu's animations (allAnim) and, on
// the first visit of the run (MainMenuScipt::is_splash_screen), shows the splash panel for
// `splash_seconds` of scaled time before showSplashScreen hides it. Later visits open
// without the splash.
class MainMenuOpening final : public Component {
public:
    Ref<MainMenuScipt> menu;
    float splash_seconds = 2.0F;
    void start() override;
};

}  // namespace convoy
