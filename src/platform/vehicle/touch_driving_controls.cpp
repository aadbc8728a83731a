/*
 * Turns the held states of on-screen buttons into a DrivingInput and merges two such inputs into
 * one. Horn and camera also latch a press, which controls() reports until late_update() clears it,
 * so a reader has to run before the late update. Disabling the component drops what was held or
 * latched, and controls() then returns a default input.
 */
#include "platform/vehicle/touch_driving_controls.h"

#include <algorithm>
#include <cmath>

namespace convoy {

namespace {
float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0F;
}
}  // namespace

void TouchDrivingControls::horn(bool held) {
    // Only a change from up to down latches, so the test must come before horn_ is overwritten. A
    // press and release within one frame still counts as pressed.
    horn_pressed_ = horn_pressed_ || (held && !horn_);
    horn_ = held;
}

void TouchDrivingControls::camera(bool held) {
    camera_pressed_ = camera_pressed_ || (held && !camera_);
    camera_ = held;
}

void TouchDrivingControls::set_steer(float value) {
    // std::clamp would let a NaN through, so a non-finite value becomes 0 first.
    steer_ = std::clamp(finite_or_zero(value), -1.0F, 1.0F);
}

DrivingInput TouchDrivingControls::controls() const {
    DrivingInput in;
    if (!is_active_and_enabled()) {
        return in;
    }
    in.throttle = gas_ ? 1.0F : 0.0F;
    in.brake = brake_ ? 1.0F : 0.0F;
    // With steer_ at 0.4 and right held, 1.4 is cut to 1; left and right together cancel out.
    in.steer = std::clamp(steer_ + (right_ ? 1.0F : 0.0F) - (left_ ? 1.0F : 0.0F), -1.0F, 1.0F);
    in.handbrake = handbrake_;
    in.horn = horn_;
    in.camera = camera_;
    in.horn_pressed = horn_pressed_;
    in.camera_pressed = camera_pressed_;
    return in;
}

void TouchDrivingControls::late_update() {
    horn_pressed_ = false;
    camera_pressed_ = false;
}

void TouchDrivingControls::on_disable() {
    // A hidden panel gets no release events: nothing stays held.
    gas_ = brake_ = left_ = right_ = handbrake_ = horn_ = camera_ = false;
    horn_pressed_ = camera_pressed_ = false;
    steer_ = 0.0F;
}

DrivingInput combine(const DrivingInput& a, const DrivingInput& b) {
    DrivingInput in = a;
    in.throttle = std::clamp(finite_or_zero(a.throttle) + finite_or_zero(b.throttle), 0.0F, 1.0F);
    in.brake = std::clamp(finite_or_zero(a.brake) + finite_or_zero(b.brake), 0.0F, 1.0F);
    in.steer = std::clamp(finite_or_zero(a.steer) + finite_or_zero(b.steer), -1.0F, 1.0F);
    in.handbrake = a.handbrake || b.handbrake;
    in.horn = a.horn || b.horn;
    in.camera = a.camera || b.camera;
    in.horn_pressed = a.horn_pressed || b.horn_pressed;
    in.camera_pressed = a.camera_pressed || b.camera_pressed;
    in.frame = std::max(a.frame, b.frame);
    return in;
}

}  // namespace convoy
