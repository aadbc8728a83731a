#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class GameController;
class UiText;

// On the level screen: the pause dialog's line naming the control scheme in force,
// "Controls: Buttons", "Controls: Wheel" or "Controls: Tilt" (GameController::controlNo).
class ControlSchemeText final : public Component {
public:
    Ref<GameController> controller;
    Ref<UiText> text;
    void late_update() override;
};

}  // namespace convoy
