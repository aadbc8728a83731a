/*
 * Rebuilds the whole label from the controller's current number on each late update, so a changed
 * scheme shows without any notification; while either reference is unset, the label keeps its last
 * text.
 */
#include "layouts/control_scheme_text.h"

#include <array>
#include <cstddef>
#include <string>

#include "game/level/game_controller.h"
#include "platform/ui/ui_text.h"

namespace convoy {

void ControlSchemeText::late_update() {
    const GameController* gc = controller.get();
    UiText* t = text.get();
    if (gc == nullptr || t == nullptr) {
        return;
    }
    static constexpr std::array<const char*, 3> kNames{"Buttons", "Wheel", "Tilt"};
    // Any number but 0 and 1 shows the third panel (GameController::activeControl).
    const std::size_t shown = gc->controlNo == 0 ? 0 : (gc->controlNo == 1 ? 1 : 2);
    t->text = std::string("Controls: ") + kNames[shown];
}

}  // namespace convoy
