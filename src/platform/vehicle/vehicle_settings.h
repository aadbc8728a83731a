#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/physics/raycast_wheels.h"

namespace convoy {

// The handling of one vehicle, a plain value so that content files can fill it (one per
// vehicle). Units: kilograms, metres, seconds, newtons, degrees.
struct VehicleSettings {
    float mass = 1500.0F;
    // The body's box: width (X), height (Y), length (Z), centred on the object's origin.
    glm::vec3 size{2.0F, 1.2F, 4.5F};
    // Even, 2 to 8: axles of two wheels spread from the front to the back of the body. Two
    // wheels make one axle just behind the middle (a trailer that rests on its hitch).
    int wheel_count = 4;
    float wheel_radius = 0.45F;
    float suspension_rest_length = 0.35F;
    // Forward and reverse speed limits, m/s.
    float top_speed = 20.0F;
    float reverse_speed = 5.0F;
    // Total driving force at full throttle, shared by the driven wheels; 0 for a trailer.
    float engine_force = 7000.0F;
    // Total braking force at full brake, shared by all wheels.
    float brake_force = 9000.0F;
    // Braking force of the handbrake on the rear axle.
    float handbrake_force = 7000.0F;
    // Front wheels' angle at full lock, and the share of it left at top speed.
    float max_steer_degrees = 32.0F;
    float steer_at_top_speed = 0.45F;
    // Every axle driven (the 6x6); otherwise the rear axle (or axles behind the front).
    bool all_wheel_drive = false;
    // Tyres and suspension.
    float friction_slip = 2.2F;
    float suspension_stiffness = 30.0F;
    float roll_influence = 0.08F;
};

// Puts every out-of-range field back to a usable value; returns one line per field that
// was wrong, naming it, its value and the value used (empty when all was well).
[[nodiscard]] std::vector<std::string> sanitize(VehicleSettings& settings);

// The wheels of `settings` (sanitized first), front axle first, left wheel before right.
[[nodiscard]] std::vector<WheelMount> wheel_layout(const VehicleSettings& settings);
// Number of axles, and whether wheel `index` is steered (front axle) or driven.
[[nodiscard]] int axle_count(const VehicleSettings& settings);
[[nodiscard]] bool steered_wheel(const VehicleSettings& settings, int index);
[[nodiscard]] bool driven_wheel(const VehicleSettings& settings, int index);

// A cargo trailer's handling: two axles (the front one turns with the drawbar once
// hitched, see hitch_trailer), no engine, tyres that let it slide rather than tip.
[[nodiscard]] VehicleSettings cargo_trailer_settings();

}  // namespace convoy
