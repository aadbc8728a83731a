#pragma once

#include "platform/component.h"

namespace convoy {

// The vehicle camera package's controller on the driving camera: while it is enabled the
// player steers the camera. Layouts hold it disabled until the level intro hands the
// camera over (Component::set_enabled). It counts its hand-overs so that a screen can
// tell whether the player has the camera.
class CameraController final : public Component {
public:
    void on_enable() override;
    // Times it was enabled on an active object.
    [[nodiscard]] int times_enabled() const { return times_enabled_; }

private:
    int times_enabled_ = 0;
};

}  // namespace convoy
