#pragma once

#include <cstdint>

#include "platform/engine/driving_input.h"

namespace convoy {

// The keyboard keys that drive, as held in this frame.
struct KeyboardDriving {
    bool throttle = false;   // W or Up
    bool brake = false;      // S or Down
    bool left = false;       // A or Left
    bool right = false;      // D or Right
    bool handbrake = false;  // Space
    bool horn = false;       // H
    bool camera = false;     // C
    bool view = false;       // V
};

// Stick travel (fraction of full) below which the stick counts as centred; beyond it the
// travel is rescaled so that steering still starts from 0. The player sets it (0 to 0.5).
inline constexpr float kStickDeadZone = 0.15F;

// A gamepad's driving controls, as held in this frame (all zero without a gamepad).
struct GamepadDriving {
    float dead_zone = kStickDeadZone;
    float steer_axis = 0.0F;     // left stick x, -1 left .. +1 right
    float throttle_axis = 0.0F;  // right trigger, 0..1
    float brake_axis = 0.0F;     // left trigger, 0..1
    bool handbrake = false;      // A
    bool horn = false;           // X
    bool camera = false;         // Y
    bool view = false;           // right shoulder
};

// This frame's DrivingInput from the keyboard and the gamepad, which add up (clamped).
// `previous` is last frame's value: horn_pressed, camera_pressed and view_pressed are true only in the
// frame where the control goes down.
[[nodiscard]] DrivingInput combine_driving_input(const KeyboardDriving& keys, const GamepadDriving& pad,
                                                 const DrivingInput& previous, std::uint64_t frame);

}  // namespace convoy
