#include "platform/vehicle/computer_driver.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/vehicle/waypoint_container.h"

namespace convoy {

namespace {

constexpr float kPi = 3.14159265F;
// Below this speed (m/s) while pressing on, the vehicle counts as stuck.
constexpr float kStuckSpeed = 0.5F;

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0.0F, v.z};
}

// Signed angle (radians) from `from` to `to` about the vertical axis, both horizontal;
// positive turns toward +X, which is the vehicle's right when it faces +Z.
float heading_angle(glm::vec3 from, glm::vec3 to) {
    float s = from.z * to.x - from.x * to.z;
    float c = from.x * to.x + from.z * to.z;
    return std::atan2(s, c);
}

}  // namespace

void ComputerDriver::set_waypoints(WaypointContainer* container) {
    waypoints_ = container;
    target_ = 0;
    reached_ = 0;
    stuck_for_ = 0.0;
    reverse_left_ = 0.0;
    swing_left_ = 0.0;
    recoveries_ = 0;
}

WaypointContainer* ComputerDriver::waypoints() const {
    return waypoints_.get();
}

bool ComputerDriver::has_course() const {
    const WaypointContainer* course = waypoints_.get();
    return course != nullptr && course->size() > 0;
}

void ComputerDriver::righted() {
    wants_righting_ = false;
    overturned_for_ = 0.0;
    stuck_for_ = 0.0;
    reverse_left_ = 0.0;
    swing_left_ = 0.0;
}

DrivingInput ComputerDriver::drive(const DriverView& view, double seconds) {
    DrivingInput in;
    // Below about 45 degrees of roll or pitch the wheels no longer hold the road.
    if (view.up < 0.7F) {
        overturned_for_ += std::max(seconds, 0.0);
        if (overturned_for_ >= overturned_seconds) {
            wants_righting_ = true;
        }
    } else {
        overturned_for_ = 0.0;
    }
    WaypointContainer* course = waypoints_.get();
    if (course == nullptr || course->size() == 0) {
        return in;
    }
    const std::size_t n = course->size();
    target_ %= n;
    // Several waypoints may lie within reach at once (a tight cluster): pass them all.
    // A waypoint also counts once the vehicle is past it (beyond the line through it across
    // the leg that leads to it) close by: a vehicle that turns wider than the reach radius
    // would otherwise circle it for ever.
    for (std::size_t guard = 0; guard < n; ++guard) {
        const glm::vec3 offset = flat(view.position - course->point(target_));
        const glm::vec3 leg_in = flat(course->point(target_) - course->point(target_ + n - 1));
        const float away = glm::length(offset);
        const bool passed = n > 1 && away < 3.0F * reach_radius && glm::dot(offset, leg_in) > 0.0F;
        if (away > reach_radius && !passed) {
            break;
        }
        target_ = (target_ + 1) % n;
        ++reached_;
    }

    const glm::vec3 target = course->point(target_);
    const glm::vec3 to_target = flat(target - view.position);
    const float distance = glm::length(to_target);
    glm::vec3 forward = flat(view.forward);
    if (glm::length(forward) < 1e-4F) {
        forward = {0.0F, 0.0F, 1.0F};
    }
    forward = glm::normalize(forward);
    const float error = distance > 1e-4F ? heading_angle(forward, to_target / distance) : 0.0F;

    // Steering: full lock once the error reaches the wheels' lock angle.
    const float lock = std::max(view.max_steer_degrees, 1.0F) * kPi / 180.0F;
    const float steer = std::clamp(error / lock, -1.0F, 1.0F);

    // Speed: what each bend ahead allows, reached braking at the planned deceleration from
    // here, and slow enough now for the heading error still to be corrected.
    const float cruise = std::max(cruise_speed, 0.5F);
    const float corner = std::clamp(corner_speed, 0.5F, cruise);
    const float deceleration = std::max(planned_deceleration, 0.5F);
    auto speed_for = [&](float angle) {
        float k = std::clamp(angle / (kPi * 0.5F), 0.0F, 1.0F);
        return cruise + (corner - cruise) * k;
    };
    // A bend of `angle` between legs of `leg_in` and `leg_out` world units is taken as an arc
    // that meets both legs at their middles; its radius bounds the speed by the sideways
    // acceleration the tyres hold.
    auto bend_speed = [&](float angle, float leg_in, float leg_out) {
        if (angle < 1e-3F) {
            return cruise;
        }
        const float radius = 0.5F * std::min(leg_in, leg_out) / std::tan(std::min(angle, 3.0F) * 0.5F);
        const float held = std::sqrt(std::max(cornering_acceleration, 0.1F) * radius);
        return std::clamp(std::min(held, speed_for(angle)), corner, cruise);
    };
    float desired = std::min(cruise, speed_for(std::abs(error)));
    if (distance > 1e-4F) {
        // Far enough ahead to brake from cruising speed to a standstill, and a leg more.
        const float horizon = cruise * cruise / (2.0F * deceleration) + 2.0F * reach_radius;
        glm::vec3 coming_in = to_target / distance;
        float leg_in = glm::length(flat(target - course->point(target_ + n - 1)));
        float along = distance;
        for (std::size_t k = target_, steps = 0; steps < n && along - distance < horizon;
             ++steps, k = (k + 1) % n) {
            const glm::vec3 leg = flat(course->point(k + 1) - course->point(k));
            const float length = glm::length(leg);
            if (length < 1e-4F) {
                continue;
            }
            const glm::vec3 going_out = leg / length;
            const float at_bend =
                bend_speed(std::abs(heading_angle(coming_in, going_out)), std::max(leg_in, 1e-3F), length);
            const float room = std::max(0.0F, along - reach_radius);
            desired = std::min(desired, std::sqrt(at_bend * at_bend + 2.0F * deceleration * room));
            coming_in = going_out;
            leg_in = length;
            along += length;
        }
    }

    const auto dt = static_cast<float>(std::max(seconds, 0.0));
    if (reverse_left_ > 0.0) {
        reverse_left_ -= dt;
        if (reverse_left_ <= 0.0) {
            swing_left_ = reverse_seconds;
        }
        in.brake = 1.0F;  // held at a standstill, brake backs the vehicle off
        in.steer = reverse_steer_;
        return in;
    }
    // After backing off the nose points away from the obstacle; going on with the wheels
    // turned that way for a moment takes the vehicle round it.
    const bool swinging = swing_left_ > 0.0;
    if (swinging) {
        swing_left_ -= dt;
    }

    const float speed = view.forward_speed;
    if (speed < desired) {
        in.throttle = std::clamp((desired - speed) * 0.5F + 0.3F, 0.0F, 1.0F);
    } else if (speed > desired + 1.0F) {
        in.brake = std::clamp((speed - desired) * 0.3F, 0.0F, 1.0F);
    }
    in.steer = swinging ? -reverse_steer_ : steer;
    if (swinging) {
        in.throttle = std::max(in.throttle, 0.5F);
        in.brake = 0.0F;
    }

    if (in.throttle > 0.0F && std::abs(speed) < kStuckSpeed) {
        stuck_for_ += dt;
        if (stuck_for_ >= stuck_seconds) {
            stuck_for_ = 0.0;
            swing_left_ = 0.0;
            reverse_left_ = reverse_seconds;
            ++recoveries_;
            // Backing off with the wheels turned away from the target swings the nose
            // toward it; with the target dead ahead, each try takes the other side.
            if (steer > 0.1F) {
                reverse_steer_ = -1.0F;
            } else if (steer < -0.1F) {
                reverse_steer_ = 1.0F;
            } else {
                reverse_steer_ = recoveries_ % 2 == 1 ? -1.0F : 1.0F;
            }
        }
    } else {
        stuck_for_ = 0.0;
    }
    return in;
}

}  // namespace convoy
