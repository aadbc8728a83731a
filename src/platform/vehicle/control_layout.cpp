/*
 * Turns the player's raw controls into those the vehicle gets, one frame at a time and with no
 * state of its own: the caller passes in the last frame's steering. Inputs are first made finite
 * and brought into range, then the layout settles the pedals and a steering goal, and the steering
 * moves toward that goal by at most the layout's rate times the frame time.
 */
#include "platform/vehicle/control_layout.h"

#include <algorithm>
#include <cmath>

namespace convoy {

namespace {

// Pedal and steer values below this count as released.
constexpr float kPressed = 0.1F;
// Tilts below this are ignored.
constexpr float kTiltDeadZone = 0.15F;

// Steering rates, full range per second.
constexpr float kButtonSteerRate = 2.5F;
constexpr float kButtonCentreRate = 4.0F;
constexpr float kWheelSteerRate = 8.0F;
constexpr float kTiltSteerRate = 3.0F;

// std::clamp would let a NaN through, so a value that is not finite counts as released.
float clamp_unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0F, 1.0F) : 0.0F;
}
float clamp_steer(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0F, 1.0F) : 0.0F;
}
float on_off(float v) {
    return v >= kPressed ? 1.0F : 0.0F;
}
float move_toward(float from, float to, float max_step) {
    if (std::abs(to - from) <= max_step) {
        return to;
    }
    return from + (to > from ? max_step : -max_step);
}

}  // namespace

ControlLayout control_layout_from(std::int32_t stored) {
    switch (stored) {
        case 0:
            return ControlLayout::kButtons;
        case 1:
            return ControlLayout::kSteeringWheel;
        default:
            return ControlLayout::kTilt;
    }
}

DrivingInput shape_input(ControlLayout layout, const DrivingInput& raw, float previous_steer,
                         double seconds) {
    // The copy carries over the fields that no layout shapes, such as `camera` and `view_pressed`.
    DrivingInput in = raw;
    in.throttle = clamp_unit(raw.throttle);
    in.brake = clamp_unit(raw.brake);
    const float want = clamp_steer(raw.steer);
    const float from = clamp_steer(previous_steer);
    // A negative or non-finite time becomes a zero step, which leaves the steering where it was.
    const auto dt = static_cast<float>(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
    switch (layout) {
        case ControlLayout::kButtons: {
            in.throttle = on_off(in.throttle);
            in.brake = on_off(in.brake);
            float target = std::abs(want) >= kPressed ? std::copysign(1.0F, want) : 0.0F;
            // Back to centre faster than out to lock, as a released button should.
            bool centring = std::abs(target) < std::abs(from) || target * from < 0.0F;
            in.steer = move_toward(from, target, (centring ? kButtonCentreRate : kButtonSteerRate) * dt);
            break;
        }
        case ControlLayout::kSteeringWheel:
            in.steer = move_toward(from, want, kWheelSteerRate * dt);
            break;
        case ControlLayout::kTilt: {
            in.throttle = in.brake >= kPressed ? 0.0F : 1.0F;
            float tilt = 0.0F;
            if (std::abs(want) > kTiltDeadZone) {
                // Rescaled so that steering grows from 0 at the dead zone's edge and still reaches
                // full lock: a tilt of 0.575 gives 0.425 / 0.85 = 0.5.
                tilt = std::copysign((std::abs(want) - kTiltDeadZone) / (1.0F - kTiltDeadZone), want);
            }
            in.steer = move_toward(from, tilt, kTiltSteerRate * dt);
            break;
        }
    }
    in.steer = clamp_steer(in.steer);
    return in;
}

}  // namespace convoy
