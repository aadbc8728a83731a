#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class TouchDrivingControls;

// On a driving button of the level screen: holds one of the vehicle package's on-screen
// controls (`touch`) while the UiButton on the same object is held. The press sets it, the
// release clears it, and so does hiding or disabling the button while it is held (a
// scheme switch, the time-out), so that no control sticks.
class TouchControlButton final : public Component {
public:
    enum class Control { kGas, kBrake, kLeft, kRight, kHandbrake };
    Ref<TouchDrivingControls> touch;
    Control control = Control::kGas;

    void awake() override;
    void on_disable() override;

private:
    void hold(bool held);

    bool held_ = false;
};

}  // namespace convoy
