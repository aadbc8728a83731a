#pragma once

#include <cstddef>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/driving_input.h"

namespace convoy {

class WaypointContainer;

// What the computer driver knows of its vehicle in a frame.
struct DriverView {
    glm::vec3 position{0.0F};             // world units
    glm::vec3 forward{0.0F, 0.0F, 1.0F};  // the vehicle's +Z axis, world space
    float forward_speed = 0.0F;           // m/s along forward; negative when reversing
    float max_steer_degrees = 30.0F;      // the wheels' angle at full lock
    float up = 1.0F;                      // height of the vehicle's +Y axis: 1 upright, -1 on its roof
};

// The computer-driver controller of a vehicle: it drives through the waypoints of its
// container in order, round and round (the course is closed), producing the same controls
// a player gives (DrivingInput). It sits on the vehicle object beside the VehicleBody,
// which asks it for the controls every frame while it is enabled and has waypoints; the
// player's input is ignored meanwhile.
//
// It steers toward the waypoint ahead, and drives as fast as the bends ahead allow (up to
// `cruise_speed`), braking in time for each, and when it has been stuck (pressing on but not moving) it backs
// off for a moment with the wheels turned, then goes on for as long with them turned the other way (round the
// obstacle) before heading for the waypoint again. A vehicle left on its side or roof is put back on its
// wheels where it lies.
class ComputerDriver final : public Component {
public:
    // Speed on straights, m/s.
    float cruise_speed = 12.0F;
    // Speed for a turn of 90 degrees or more at a waypoint, m/s.
    float corner_speed = 5.0F;
    // A waypoint counts as reached within this horizontal distance, world units, or once the
    // vehicle has gone past it within three times that distance.
    float reach_radius = 5.0F;
    // Deceleration planned for when slowing down before a turn, m/s^2.
    float planned_deceleration = 4.0F;
    // Sideways acceleration planned for in a bend, m/s^2: a bend of radius R is taken at
    // no more than sqrt(cornering_acceleration x R), and never below `corner_speed`.
    float cornering_acceleration = 4.0F;
    // Seconds of pressing on below 0.5 m/s before it backs off, and seconds of backing off.
    float stuck_seconds = 1.5F;
    float reverse_seconds = 1.5F;
    // Seconds on its side or roof before it asks for the vehicle to be put back on its wheels.
    float overturned_seconds = 3.0F;

    // The course to follow (null: none); the next waypoint becomes the first one.
    void set_waypoints(WaypointContainer* container);
    // The course followed; null when none is set or its object was destroyed.
    [[nodiscard]] WaypointContainer* waypoints() const;
    // True with a course of at least one waypoint.
    [[nodiscard]] bool has_course() const;
    // Index of the waypoint being driven to.
    [[nodiscard]] std::size_t target_index() const { return target_; }
    // Waypoints reached since the course was set.
    [[nodiscard]] int waypoints_reached() const { return reached_; }
    // True while it is backing off after being stuck, and while it then swings out.
    [[nodiscard]] bool recovering() const { return reverse_left_ > 0.0 || swing_left_ > 0.0; }
    // Times it got stuck since the course was set.
    [[nodiscard]] int recoveries() const { return recoveries_; }
    // True once the vehicle has lain overturned for `overturned_seconds`: its VehicleBody
    // puts it back on its wheels and calls righted().
    [[nodiscard]] bool wants_righting() const { return wants_righting_; }
    void righted();

    // The controls for a frame of `seconds` of scaled time; advances to the next waypoint
    // when the current one is reached. Released controls without a course.
    [[nodiscard]] DrivingInput drive(const DriverView& view, double seconds);

private:
    Ref<WaypointContainer> waypoints_;
    std::size_t target_ = 0;
    int reached_ = 0;
    double stuck_for_ = 0.0;
    double reverse_left_ = 0.0;
    double swing_left_ = 0.0;
    float reverse_steer_ = 0.0F;
    int recoveries_ = 0;
    double overturned_for_ = 0.0;
    bool wants_righting_ = false;
};

}  // namespace convoy
