/*
 * Restarts the level by reloading the current screen, nothing more.
 */
#include "game/driving/car_ui_controls.h"

#include "platform/engine/engine.h"

namespace convoy {

void CarUiControls::restartlevel() {
    engine().screens().reload();
}

}  // namespace convoy
