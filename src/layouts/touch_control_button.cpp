/*
 * Links the press and release of a UiButton to one on/off input of TouchDrivingControls. awake()
 * binds both events to hold(), which remembers the state and forwards it to the input that
 * `control` selects. on_disable() uses that memory to let go of an input still held.
 */
#include "layouts/touch_control_button.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/touch_driving_controls.h"

namespace convoy {

void TouchControlButton::awake() {
    auto* button = object().get_component<UiButton>();
    if (button == nullptr) {
        engine().log().write("TouchControlButton on \"" + object().name() + "\": no UiButton to follow");
        return;
    }
    // The callbacks capture a Ref and check it on each call, so an event that finds no component
    // behind it does nothing.
    Ref<TouchControlButton> self(this);
    button->bind_pressed([self] {
        if (TouchControlButton* b = self.get()) {
            b->hold(true);
        }
    });
    button->bind_released([self] {
        if (TouchControlButton* b = self.get()) {
            b->hold(false);
        }
    });
}

void TouchControlButton::on_disable() {
    if (held_) {
        hold(false);
    }
}

void TouchControlButton::hold(bool held) {
    // Stored before the null check, so held_ follows the button even when there are no controls to
    // drive.
    held_ = held;
    TouchDrivingControls* controls = touch.get();
    if (controls == nullptr) {
        return;
    }
    switch (control) {
        case Control::kGas:
            controls->gas(held);
            break;
        case Control::kBrake:
            controls->brake(held);
            break;
        case Control::kLeft:
            controls->left(held);
            break;
        case Control::kRight:
            controls->right(held);
            break;
        case Control::kHandbrake:
            controls->handbrake(held);
            break;
    }
}

}  // namespace convoy
