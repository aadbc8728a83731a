#pragma once

#include "platform/component.h"
#include "platform/ref.h"

namespace convoy {

class SceneObject;

// The vehicle camera package's controller on the driving camera: while it is enabled it
// flies its object as a chase camera behind the target (the DrivingCamera's target on the
// same object, else `target`), following smoothly and aiming a little above it; while the
// player holds the camera control (DrivingInput::camera) or look_back is set, it looks back
// from in front of the target instead. Layouts hold it disabled until the level intro hands
// the camera over (Component::set_enabled). It moves in scaled time, so it stands still
// while the game is frozen. It counts its hand-overs so that a screen can tell whether the
// player has the camera.
class CameraController final : public Component {
public:
    // The object followed when the camera object has no DrivingCamera.
    Ref<SceneObject> target;
    // Where the camera sits: this far behind the target and this high above it, world units.
    float distance = 8.0F;
    float height = 3.0F;
    // The point aimed at, this high above the target.
    float look_height = 1.2F;
    // How tightly it follows, per second: after t seconds of scaled time it has closed
    // 1 - e^(-sharpness * t) of the gap to its place.
    float follow_sharpness = 5.0F;
    // Looks back while true (besides while the player holds the camera control).
    bool look_back = false;

    void on_enable() override;
    void late_update() override;

    // Times it was enabled on an active object.
    [[nodiscard]] int times_enabled() const { return times_enabled_; }
    // The object followed now; null when there is none.
    [[nodiscard]] SceneObject* followed() const;
    // True when it looked back in the last frame.
    [[nodiscard]] bool looking_back() const { return looking_back_; }

private:
    int times_enabled_ = 0;
    bool looking_back_ = false;
    bool was_looking_back_ = false;
};

}  // namespace convoy
