/*
 * Detects a stuck vehicle and sets it back on the course. Each frame, update feeds speed, tilt,
 * distance from the path and the pressed controls to StuckWatch, whose verdict drives the recover
 * button and decides whether a key press or a computer driver may call recover. recover checks the
 * conditions again, and put_back does the move, using nearest_road_place for the spot and the
 * heading. `watch_` is the state they share: it is cleared after a recovery and whenever there is
 * no vehicle body or the level is not running.
 */
#include "game/level/vehicle_recovery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/waypoint_container.h"

namespace convoy {

namespace {

constexpr float kPi = 3.14159265F;
// Controls above this count as pressing.
constexpr float kPressed = 0.1F;
// Put down this far above its ride height, so that the wheels settle onto the road.
constexpr float kDropHeight = 0.3F;

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0.0F, v.z};
}

}  // namespace

bool StuckWatch::update(double seconds, float speed, float up, bool off_road, bool pressing) {
    // Frozen frames leave both timers as they are, so a pause neither adds to a stuck spell nor
    // ends it.
    if (seconds <= 0.0) {
        return stuck();
    }
    const bool still = speed < kStillSpeed;
    // `up` is the cosine of the tilt from upright, so the 60 degree limit becomes 0.5: a vehicle
    // leaning 70 degrees has about 0.34 and counts as tilted, one leaning 45 degrees has about
    // 0.71 and does not.
    const bool tilted = up < std::cos(kTiltDegrees * kPi / 180.0F);
    // Each timer measures one unbroken spell: 1.9 s on its side followed by a single frame of
    // faster movement starts again from 0. The two are never added together, so 1 s tilted and 1 s
    // wedged do not make a vehicle stuck.
    tilted_for_ = still && tilted ? tilted_for_ + seconds : 0.0;
    wedged_for_ = still && off_road && pressing ? wedged_for_ + seconds : 0.0;
    return stuck();
}

void StuckWatch::reset() {
    tilted_for_ = 0.0;
    wedged_for_ = 0.0;
}

// Projects the position onto each leg over the ground and keeps the closest result; on a tie the
// leg looked at first wins. The result is also empty when there are several waypoints but all lie
// at the same ground position, so callers must check it even for a course that has points.
std::optional<RoadPlace> nearest_road_place(const std::vector<glm::vec3>& waypoints, glm::vec3 position,
                                            std::optional<std::size_t> near_waypoint) {
    const std::size_t n = waypoints.size();
    if (n == 0) {
        return std::nullopt;
    }
    if (n == 1) {
        return RoadPlace{waypoints[0], {0.0F, 0.0F, 1.0F}, 0, glm::length(flat(position - waypoints[0]))};
    }
    std::optional<RoadPlace> best;
    // Leg k runs from waypoint k to waypoint k + 1.
    std::size_t first = 0;
    std::size_t legs = n;
    if (near_waypoint) {
        // Starts three legs before the one that leaves the given waypoint. With 10 waypoints and
        // waypoint 1, (1 + 10 - 3) % 10 is 8, so legs 8, 9, 0, 1 and 2 are searched. Adding n
        // before subtracting keeps the unsigned value from wrapping below zero, and the two
        // std::min calls keep short courses from visiting a leg twice.
        first = (*near_waypoint % n + n - std::min<std::size_t>(3, n - 1)) % n;
        legs = std::min<std::size_t>(n, 5);
    }
    for (std::size_t i = 0; i < legs; ++i) {
        const std::size_t k = (first + i) % n;
        const glm::vec3 a = waypoints[k];
        const glm::vec3 b = waypoints[(k + 1) % n];
        const glm::vec3 leg = flat(b - a);
        const float length_sq = glm::dot(leg, leg);
        // A leg without ground length has no direction, and dividing by its length would spoil
        // both the projection and the heading.
        if (length_sq < 1e-6F) {
            continue;
        }
        // Share of the leg covered, held between its ends. For a leg from (0, 0, 0) to (10, 0, 0),
        // a position at x 4, z 3 gives 0.4 and a distance of 3; one at x 12 gives 1, the far end.
        const float along = std::clamp(glm::dot(flat(position - a), leg) / length_sq, 0.0F, 1.0F);
        // Uses the full difference, not the flattened one, so the point takes its height from the
        // slope of the leg.
        const glm::vec3 point = a + (b - a) * along;
        const float distance = glm::length(flat(position - point));
        if (!best || distance < best->distance) {
            best = RoadPlace{point, leg / std::sqrt(length_sq), (k + 1) % n, distance};
        }
    }
    return best;
}

void VehicleRecovery::start() {
    if (SceneObject* button = recoverButton.get()) {
        button->set_active(false);
    }
}

bool VehicleRecovery::level_running() const {
    const GameController* gc = find_game_controller(engine());
    // A screen without a level controller counts as running, so recovery works there too.
    return gc == nullptr || (!gc->level_ended() && !gc->objective_waiting() && !gc->leaving());
}

void VehicleRecovery::update() {
    SceneObject* vehicle = vehicle_.find(engine());
    auto* body = vehicle != nullptr ? vehicle->get_component<VehicleBody>() : nullptr;
    const double dt = engine().time().delta();
    if (body == nullptr || !level_running()) {
        // When the time step is 0 neither branch runs, and the watch keeps its verdict through a
        // pause.
        watch_.reset();
    } else if (dt > 0.0) {
        const RigidBody* rigid = body->body();
        const float speed = rigid != nullptr ? glm::length(rigid->velocity()) : 0.0F;
        const float up = (vehicle->rotation() * glm::vec3(0.0F, 1.0F, 0.0F)).y;
        const DrivingInput& controls = body->controls();
        const bool pressing = controls.throttle > kPressed || controls.brake > kPressed;
        // Off the road counts only for a vehicle that stands still while its controls press
        // on; the search along the whole course is left out of every other frame.
        bool off_road = false;
        if (speed < StuckWatch::kStillSpeed && pressing) {
            if (const SceneObject* holder = course_.find(engine())) {
                if (const auto* course = holder->get_component<WaypointContainer>()) {
                    const std::optional<RoadPlace> place =
                        nearest_road_place(course->points(), vehicle->position());
                    // Without a course, or with no place found on it, the vehicle counts as on the
                    // road, so only the tilt can make it stuck.
                    off_road = place && place->distance > road_half_width;
                }
            }
        }
        watch_.update(dt, speed, up, off_road, pressing);
    }
    const bool can_recover = watch_.stuck();
    if (SceneObject* button = recoverButton.get();
        button != nullptr && button->active_self() != can_recover) {
        button->set_active(can_recover);
    }
    // Past this point the vehicle exists: without one, the watch was reset above and cannot report
    // stuck.
    if (!can_recover) {
        return;
    }
    const auto* driver = vehicle->get_component<ComputerDriver>();
    const bool computer_driven = driver != nullptr && driver->is_active_and_enabled() && driver->has_course();
    if (computer_driven || engine().input().key_down(Key::kRecover)) {
        recover();
    }
}

bool VehicleRecovery::recover() {
    SceneObject* vehicle = vehicle_.find(engine());
    // Under the pause dialog (frozen time) the vehicle stays where it lies.
    if (vehicle == nullptr || !watch_.stuck() || !level_running() || engine().time().time_scale() == 0.0) {
        return false;
    }
    put_back(*vehicle);
    return true;
}

void VehicleRecovery::put_back(SceneObject& vehicle) {
    const SceneObject* holder = course_.find(engine());
    const auto* course = holder != nullptr ? holder->get_component<WaypointContainer>() : nullptr;
    auto* driver = vehicle.get_component<ComputerDriver>();
    std::optional<std::size_t> near;
    if (driver != nullptr && driver->is_active_and_enabled() && driver->has_course()) {
        // The driver's target keeps the search on its own stretch, where another part of the
        // course may lie closer.
        near = driver->target_index();
    }
    std::optional<RoadPlace> place;
    if (course != nullptr) {
        place = nearest_road_place(course->points(), vehicle.position(), near);
    }
    if (!place) {
        // No road to go back to: upright where it lies, facing the way it faced.
        glm::vec3 heading = flat(vehicle.forward());
        place = RoadPlace{
            vehicle.position(),
            glm::length(heading) > 1e-3F ? glm::normalize(heading) : glm::vec3(0.0F, 0.0F, 1.0F), 0, 0.0F};
        engine().log().write("recover: no \"Waypoints Container\" with waypoints; \"" + vehicle.name() +
                             "\" is put back on its wheels where it lies");
    }
    auto* body = vehicle.get_component<VehicleBody>();
    const VehicleSettings& s = body->settings;
    // Height of the body's centre above the road with the suspension at rest length: a body 2
    // high, 0.4 of suspension and a wheel radius of 0.5 give 1.9, so with the drop it is placed
    // 2.2 above the point.
    const float ride = s.size.y * 0.5F + s.suspension_rest_length + s.wheel_radius;
    // The yaw is measured from +Z towards +X: heading (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn. Rotating about the vertical axis alone also removes any roll and pitch.
    const float yaw = std::atan2(place->heading.x, place->heading.z);
    vehicle.set_rotation(glm::angleAxis(yaw, glm::vec3(0.0F, 1.0F, 0.0F)));
    vehicle.set_position(place->point + glm::vec3(0.0F, ride + kDropHeight, 0.0F));
    if (RigidBody* rigid = body->body()) {
        // Clears the motion from before the move, which would otherwise carry the vehicle off its
        // new place.
        rigid->stop();
    }
    // The trailer goes with it, still on its hitch: put where the hitch holds it, the joint
    // finds nothing to pull on.
    bool trailer_moved = false;
    for (VehicleBody* other : engine().find_components<VehicleBody>()) {
        const auto* joint = other->object().get_component<BreakableJoint>();
        // Passes over bodies towed by something else or by nothing, and trailers whose joint has
        // broken; those stay where they lie.
        if (other->towed_by() != &vehicle || joint == nullptr || joint->broken()) {
            continue;
        }
        place_behind(*other, *body);
        if (RigidBody* rigid = other->body()) {
            rigid->stop();
        }
        trailer_moved = true;
    }
    if (driver != nullptr) {
        driver->righted();
    }
    // Another recovery needs a full new stuck spell, so a second call right after this one returns
    // false.
    watch_.reset();
    ++recoveries_;
    const glm::vec3 at = vehicle.position();
    engine().log().write(fmt::format(
        "recover: \"{}\"{} put back on the road at ({:.1f}, {:.1f}, {:.1f}), facing "
        "waypoint {}",
        vehicle.name(), trailer_moved ? " and its trailer" : "", at.x, at.y, at.z, place->next_waypoint));
}

}  // namespace convoy
