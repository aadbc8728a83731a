/*
 * Merges one frame's keyboard and gamepad state into a single DrivingInput, keeping no state of
 * its own: presses are found by comparing with the previous frame's value, which the caller must
 * pass back in.
 */
#include "platform/window/driving_controls.h"

#include <algorithm>
#include <cmath>

namespace convoy {

namespace {

float dead_zone(float axis, float zone) {
    const float a = std::clamp(axis, -1.0F, 1.0F);
    // The cap of 0.9 keeps the divisor below at 0.1 or more.
    const float z = std::clamp(zone, 0.0F, 0.9F);
    const float travel = std::abs(a);
    if (travel <= z) {
        return 0.0F;
    }
    // With a zone of 0.15, a travel of 0.575 gives 0.425 / 0.85 = 0.5; full travel still gives 1.
    return std::copysign((travel - z) / (1.0F - z), a);
}

float unit(float v) {
    return std::clamp(v, 0.0F, 1.0F);
}

}  // namespace

DrivingInput combine_driving_input(const KeyboardDriving& keys, const GamepadDriving& pad,
                                   const DrivingInput& previous, std::uint64_t frame) {
    DrivingInput in;
    in.throttle = unit((keys.throttle ? 1.0F : 0.0F) + unit(pad.throttle_axis));
    in.brake = unit((keys.brake ? 1.0F : 0.0F) + unit(pad.brake_axis));
    // Left and right held together cancel to 0.
    const float key_steer = (keys.right ? 1.0F : 0.0F) - (keys.left ? 1.0F : 0.0F);
    in.steer = std::clamp(key_steer + dead_zone(pad.steer_axis, pad.dead_zone), -1.0F, 1.0F);
    in.handbrake = keys.handbrake || pad.handbrake;
    in.horn = keys.horn || pad.horn;
    in.camera = keys.camera || pad.camera;
    in.horn_pressed = in.horn && !previous.horn;
    in.camera_pressed = in.camera && !previous.camera;
    in.view = keys.view || pad.view;
    in.view_pressed = in.view && !previous.view;
    in.frame = frame;
    return in;
}

}  // namespace convoy
