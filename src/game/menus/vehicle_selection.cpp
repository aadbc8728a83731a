/*
 * Moves one screen back when the back key is reported down, touching nothing else.
 */
#include "game/menus/vehicle_selection.h"

#include "game/menus/screen_flow.h"
#include "platform/engine/engine.h"

namespace convoy {

void vehicleSelection::update() {
    if (engine().input().key_down(Key::kBack)) {
        move_screen(engine(), -1);
    }
}

}  // namespace convoy
