#pragma once

#include <cstdint>

#include "platform/engine/driving_input.h"

namespace convoy {

// The three on-screen control schemes the level screen switches between (the stored
// "steercontrol" value, shown as panels 0 to 2), and how each shapes the player's raw
// controls before they reach the vehicle:
//  - kButtons: arrow buttons. Every control is on or off; steering swings to full lock
//    while a steer button is held and back to centre when released.
//  - kSteeringWheel: an on-screen wheel. Steering and pedals are analogue and steering
//    follows the wheel with a short lag.
//  - kTilt: tilting the device. The vehicle accelerates by itself (auto-throttle) unless
//    the brake is held; small tilts are ignored (dead zone) and steering is smoothed.
enum class ControlLayout : std::uint8_t { kButtons = 0, kSteeringWheel = 1, kTilt = 2 };

// The preference that holds the scheme in force, written by the level screen's controls.
inline constexpr const char* kControlLayoutKey = "steercontrol";

// The layout of a stored value; values outside 0..2 give kTilt, as the level screen shows
// the tilt panel for them (an unset value is 1, kSteeringWheel).
[[nodiscard]] ControlLayout control_layout_from(std::int32_t stored);

// Shapes `raw` (as the front end or on-screen controls gave it) by `layout` for a frame
// of `seconds`; `previous_steer` is the steering the vehicle had after the last frame, so
// that steering moves at the layout's rate. Values come back in their ranges.
[[nodiscard]] DrivingInput shape_input(ControlLayout layout, const DrivingInput& raw, float previous_steer,
                                       double seconds);

}  // namespace convoy
