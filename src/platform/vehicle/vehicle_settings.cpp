#include "platform/vehicle/vehicle_settings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace convoy {

namespace {

// Replaces `value` by `fallback` (and reports it) unless it is finite and within [lo, hi].
void check(std::vector<std::string>& problems, const char* name, float& value, float lo, float hi,
           float fallback) {
    // Both bounds are inclusive, so 0 passes wherever the lower bound is 0.
    if (std::isfinite(value) && value >= lo && value <= hi) {
        return;
    }
    // Formatted before the assignment below, while the rejected number is still there to report.
    problems.push_back(
        fmt::format("vehicle setting {} = {} is outside {} to {}; using {}", name, value, lo, hi, fallback));
    value = fallback;
}

// The wheel count used for `count`: it when it is even and from 2 to 8, else the nearest
// such count above an odd one, held within 2 to 8.
int usable_wheel_count(int count) {
    const bool usable = count >= 2 && count <= 8 && count % 2 == 0;
    return usable ? count : std::clamp(count + (count % 2 != 0 ? 1 : 0), 2, 8);
}

}  // namespace

std::vector<std::string> sanitize(VehicleSettings& s) {
    const VehicleSettings d;
    std::vector<std::string> problems;
    check(problems, "mass", s.mass, 1.0F, 1.0e6F, d.mass);
    check(problems, "size.x", s.size.x, 0.2F, 50.0F, d.size.x);
    check(problems, "size.y", s.size.y, 0.1F, 50.0F, d.size.y);
    check(problems, "size.z", s.size.z, 0.2F, 100.0F, d.size.z);
    check(problems, "wheel_radius", s.wheel_radius, 0.05F, 5.0F, d.wheel_radius);
    check(problems, "suspension_rest_length", s.suspension_rest_length, 0.0F, 5.0F, d.suspension_rest_length);
    check(problems, "top_speed", s.top_speed, 0.5F, 200.0F, d.top_speed);
    check(problems, "reverse_speed", s.reverse_speed, 0.0F, 200.0F, d.reverse_speed);
    check(problems, "engine_force", s.engine_force, 0.0F, 1.0e7F, d.engine_force);
    check(problems, "brake_force", s.brake_force, 0.0F, 1.0e7F, d.brake_force);
    check(problems, "handbrake_force", s.handbrake_force, 0.0F, 1.0e7F, d.handbrake_force);
    check(problems, "max_steer_degrees", s.max_steer_degrees, 0.0F, 60.0F, d.max_steer_degrees);
    check(problems, "steer_at_top_speed", s.steer_at_top_speed, 0.0F, 1.0F, d.steer_at_top_speed);
    check(problems, "friction_slip", s.friction_slip, 0.01F, 100.0F, d.friction_slip);
    check(problems, "suspension_stiffness", s.suspension_stiffness, 1.0F, 1000.0F, d.suspension_stiffness);
    check(problems, "roll_influence", s.roll_influence, 0.0F, 1.0F, d.roll_influence);
    if (const int used = usable_wheel_count(s.wheel_count); used != s.wheel_count) {
        problems.push_back(
            fmt::format("vehicle setting wheel_count = {} is not an even number from 2 to 8; using {}",
                        s.wheel_count, used));
        s.wheel_count = used;
    }
    return problems;
}

int axle_count(const VehicleSettings& settings) {
    // The wheel count that sanitize() settles on, without copying and checking the rest.
    return usable_wheel_count(settings.wheel_count) / 2;
}

bool steered_wheel(const VehicleSettings& settings, int index) {
    // One axle is a trailer's: it follows the hitch, nothing steers it.
    return axle_count(settings) > 1 && index >= 0 && index < 2;
}

bool driven_wheel(const VehicleSettings& settings, int index) {
    const int axles = axle_count(settings);
    if (index < 0 || index >= axles * 2) {
        return false;
    }
    // A lone axle has only indices 0 and 1, so without its own case it would never count as
    // driven.
    return settings.all_wheel_drive || axles == 1 || index >= 2;
}

std::vector<WheelMount> wheel_layout(const VehicleSettings& settings) {
    VehicleSettings s = settings;
    (void)sanitize(s);
    const int axles = s.wheel_count / 2;
    const float half_width = s.size.x * 0.5F;
    const float half_length = s.size.z * 0.5F;
    // Axles sit a wheel radius in from the ends of the body (or at its middle when short).
    const float front = std::max(half_length - s.wheel_radius * 1.2F, 0.0F);
    const float back = -front;
    const float bottom = -s.size.y * 0.5F;
    std::vector<WheelMount> wheels;
    for (int a = 0; a < axles; ++a) {
        // A single axle stands just behind the middle, so that the hitch carries only a small
        // part of the weight.
        float z = -s.size.z * 0.1F;
        if (axles > 1) {
            // Even spacing from front to back: a default body with six wheels gets axles at 1.71,
            // 0 and -1.71. One axle would divide by zero here.
            z = front + (back - front) * static_cast<float>(a) / static_cast<float>(axles - 1);
        }
        for (int side = 0; side < 2; ++side) {
            WheelMount w;
            const float x = half_width - s.wheel_radius * 0.3F;
            w.connection = {side == 0 ? -x : x, bottom, z};
            w.radius = s.wheel_radius;
            w.suspension_rest_length = s.suspension_rest_length;
            wheels.push_back(w);
        }
    }
    return wheels;
}

VehicleSettings cargo_trailer_settings() {
    VehicleSettings s;
    s.mass = 900.0F;
    s.size = {2.0F, 1.4F, 5.0F};
    // Two axles mean steered_wheel() and driven_wheel() still answer true for some wheels; the
    // zero lock and engine force below are what express a trailer. sanitize() accepts these zeros,
    // so they are not replaced by defaults.
    s.wheel_count = 4;
    s.engine_force = 0.0F;
    s.handbrake_force = 0.0F;
    s.brake_force = 0.0F;
    s.max_steer_degrees = 0.0F;
    s.friction_slip = 0.9F;
    return s;
}

}  // namespace convoy
