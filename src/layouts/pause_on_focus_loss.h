#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class UiButton;

// On the level screen: when the window loses the focus (the player switched away), the
// level pauses as `pauseButton` does, pressed and released, so the pause dialog, the mute
// and the ad of a pause follow. Nothing happens while the game stands still already (the
// pause, the objective, a win or a fail) or while the button is not shown.
class PauseOnFocusLoss final : public Component {
public:
    Ref<UiButton> pauseButton;
    void update() override;
};

}  // namespace convoy
