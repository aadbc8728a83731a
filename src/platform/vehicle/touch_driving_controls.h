#pragma once

#include "platform/engine/component.h"
#include "platform/engine/driving_input.h"

namespace convoy {

// The vehicle package's own on-screen driving controls: the level screen's buttons (and a
// steering wheel or tilt source) write into it while they are held, and the player's
// vehicle adds its controls to those of the keyboard and gamepad (each value clamped to its
// range). One on an active object of the screen is used; while it is disabled or hidden it
// gives nothing.
class TouchDrivingControls final : public Component {
public:
    // Held states of the buttons, for UiButton pressed/released handlers.
    void gas(bool held) { gas_ = held; }
    void brake(bool held) { brake_ = held; }
    void left(bool held) { left_ = held; }
    void right(bool held) { right_ = held; }
    void handbrake(bool held) { handbrake_ = held; }
    void horn(bool held);
    void camera(bool held);
    // An analogue steering source (on-screen wheel, tilt), -1 left .. +1 right; added to
    // the left and right buttons.
    void set_steer(float value);

    // The controls now; the "pressed" flags hold for the frame in which the button went
    // down (cleared after the frame's late update).
    [[nodiscard]] DrivingInput controls() const;

    void late_update() override;
    void on_disable() override;

private:
    bool gas_ = false;
    bool brake_ = false;
    bool left_ = false;
    bool right_ = false;
    bool handbrake_ = false;
    bool horn_ = false;
    bool camera_ = false;
    bool horn_pressed_ = false;
    bool camera_pressed_ = false;
    float steer_ = 0.0F;
};

// `a` and `b` added up, each value clamped to its range (pressed flags and held buttons:
// either).
[[nodiscard]] DrivingInput combine(const DrivingInput& a, const DrivingInput& b);

}  // namespace convoy
