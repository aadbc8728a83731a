/*
 * Turns a lost window focus into one press and release of the pause button, provided game time is
 * still running.
 */
#include "layouts/pause_on_focus_loss.h"

#include "platform/engine/engine.h"
#include "platform/ui/ui_button.h"

namespace convoy {

void PauseOnFocusLoss::update() {
    if (!engine().input().focus_lost() || engine().time().time_scale() == 0.0) {
        return;
    }
    if (UiButton* button = pauseButton.get(); button != nullptr && button->press()) {
        button->release();
    }
}

}  // namespace convoy
