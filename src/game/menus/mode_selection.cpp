/*
 * Turns the mode buttons into screen requests relative to the current screen.
 */
#include "game/menus/mode_selection.h"

#include "game/menus/screen_flow.h"

namespace convoy {

void ModeSelection::challengeMode() {
    move_screen(engine(), +1);
}

void ModeSelection::freeMode() {
    move_screen(engine(), +3);
}

void ModeSelection::backbutton() {
    move_screen(engine(), -1);
}

}  // namespace convoy
