/*
 * Chooses one set of controls per frame and turns it into engine force, brake force and steering
 * angle for each wheel. awake() builds the physics parts from the settings; after that update()
 * passes the result of choose_input() to apply(). The two share steer_, the wheel position that
 * the next frame's shaping starts from. apply() also keeps the controls and the reversing state,
 * which the sound and effect components read. For a towed vehicle the drawbar's angle replaces the
 * steering.
 */
#include "platform/vehicle/vehicle_body.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/touch_driving_controls.h"

namespace convoy {

namespace {

constexpr float kPi = 3.14159265F;
// Below this speed (m/s) the vehicle counts as standing.
constexpr float kStanding = 0.5F;
// Share of the brake force that rolling resistance holds back with no pedal pressed, and
// that holds a standing vehicle in place.
constexpr float kRollingShare = 0.03F;
constexpr float kParkingShare = 0.5F;
// Share of the engine force available backwards.
constexpr float kReverseShare = 0.6F;

// Engine force left at `speed` toward a limit: full up to 90 % of it, none at the limit.
float taper(float speed, float limit) {
    // No speed allowed means no force, and the division below needs a limit above zero.
    if (limit <= 0.0F) {
        return 0.0F;
    }
    // With a limit of 20, a speed of 19 leaves (20 - 19) / 2 = 0.5 of the force. Speeds the other
    // way give the full force.
    return std::clamp((limit - speed) / (0.1F * limit), 0.0F, 1.0F);
}

}  // namespace

void VehicleBody::awake() {
    // Cleaned up first, because every part added below is built from these values.
    for (const std::string& problem : sanitize(settings)) {
        engine().log().write("VehicleBody on \"" + object().name() + "\": " + problem);
    }
    SceneObject& o = object();
    if (o.get_component<BoxCollider>() == nullptr) {
        o.add_component<BoxCollider>(settings.size);
    }
    if (RigidBody* existing = o.get_component<RigidBody>()) {
        existing->set_mass(settings.mass);
    } else {
        o.add_component<RigidBody>(settings.mass);
    }
    // A wheel set already on the object keeps its own layout and tuning; the three tuning settings
    // are then not applied.
    if (o.get_component<RaycastWheels>() == nullptr) {
        WheelTuning tuning;
        tuning.friction_slip = settings.friction_slip;
        tuning.suspension_stiffness = settings.suspension_stiffness;
        tuning.roll_influence = settings.roll_influence;
        o.add_component<RaycastWheels>(wheel_layout(settings), tuning);
    }
}

RigidBody* VehicleBody::body() const {
    // The object's first body stays its first until it is destroyed.
    if (RigidBody* kept = body_.get()) {
        return kept;
    }
    RigidBody* found = object().get_component<RigidBody>();
    // A failed lookup stores null, so the next call searches again and finds a body added later.
    // wheels() and driver() work the same way.
    body_ = found;
    return found;
}

RaycastWheels* VehicleBody::wheels() const {
    if (RaycastWheels* kept = wheels_.get()) {
        return kept;
    }
    RaycastWheels* found = object().get_component<RaycastWheels>();
    wheels_ = found;
    return found;
}

ComputerDriver* VehicleBody::driver() {
    if (ComputerDriver* kept = driver_.get()) {
        return kept;
    }
    ComputerDriver* found = object().get_component<ComputerDriver>();
    driver_ = found;
    return found;
}

float VehicleBody::forward_speed() const {
    const RigidBody* b = body();
    // Only the part of the velocity along the nose: sliding sideways counts as 0.
    return b != nullptr ? glm::dot(b->velocity(), object().forward()) : 0.0F;
}

float VehicleBody::speed_kmh() const {
    const RigidBody* b = body();
    return b != nullptr ? glm::length(b->velocity()) * 3.6F : 0.0F;
}

void VehicleBody::set_towed(SceneObject* tractor, glm::vec3 point, BreakableJoint* joint) {
    tractor_ = tractor;
    tow_point_ = point;
    tow_joint_ = joint;
}

SceneObject* VehicleBody::towed_by() const {
    return tractor_.get();
}

float VehicleBody::drawbar_steering() const {
    const SceneObject* tractor = tractor_.get();
    const BreakableJoint* joint = tow_joint_.get();
    // Once the hitch has torn off, the front axle goes straight.
    if (tractor == nullptr || joint == nullptr || joint->broken()) {
        return 0.0F;
    }
    // The tow eye is on the trailer's own axis, so the drawbar's turn is the tractor's
    // heading relative to the trailer: the turntable lines the front axle up with it.
    glm::vec3 towing = tractor->forward();
    glm::vec3 forward = object().forward();
    // Only the heading counts, so a difference in slope between the two does not turn the axle. A
    // vehicle pointing straight up or down has no heading left to normalize, hence the length
    // check.
    towing.y = 0.0F;
    forward.y = 0.0F;
    if (glm::length(towing) < 1e-3F || glm::length(forward) < 1e-3F) {
        return 0.0F;
    }
    towing = glm::normalize(towing);
    forward = glm::normalize(forward);
    // Signed angle from the trailer's heading to the tractor's, positive toward the trailer's +X
    // side. A trailer facing +Z with its tractor facing +X gives atan2(1, 0), 90 degrees, cut to
    // 50.
    const float angle = std::atan2(forward.z * towing.x - forward.x * towing.z, glm::dot(forward, towing));
    constexpr float kTurntableLimit = 50.0F * kPi / 180.0F;
    return std::clamp(angle, -kTurntableLimit, kTurntableLimit);
}

DrivingInput VehicleBody::choose_input(double seconds) {
    // The call needs `this->`, because the new local of the same name already hides the method.
    if (auto* driver = this->driver();
        driver != nullptr && driver->is_active_and_enabled() && driver->has_course()) {
        // Righted before the view is filled in, so that drive() is given the new pose; righted()
        // tells the driver that its request was met.
        if (driver->wants_righting()) {
            right_up();
            driver->righted();
        }
        DriverView view;
        view.position = object().position();
        view.forward = object().forward();
        view.forward_speed = forward_speed();
        view.max_steer_degrees = settings.max_steer_degrees;
        // Height of the vehicle's own up axis: 1 upright, 0 on its side, -1 on its roof.
        view.up = (object().rotation() * glm::vec3(0.0F, 1.0F, 0.0F)).y;
        DrivingInput in = driver->drive(view, seconds);
        // The driver's steering is smoothed like a wheel's, so that it cannot flick.
        return shape_input(ControlLayout::kSteeringWheel, in, steer_, seconds);
    }
    // Ahead of the player's controls, so that hold_input() also takes over a player's vehicle.
    if (held_) {
        return shape_input(ControlLayout::kSteeringWheel, *held_, steer_, seconds);
    }
    if (player_controlled) {
        const auto* devices = engine().services().find<DrivingInput>();
        const auto* touch = touch_controls_.find(engine());
        if (devices != nullptr || touch != nullptr) {
            DrivingInput raw = devices != nullptr ? *devices : DrivingInput{};
            if (touch != nullptr) {
                raw = combine(raw, touch->controls());
            }
            // A layout set on this vehicle wins; otherwise the stored choice is read every frame,
            // so a change takes effect at once.
            ControlLayout layout =
                control_layout.value_or(control_layout_from(engine().prefs().get_int(kControlLayoutKey, 1)));
            return shape_input(layout, raw, steer_, seconds);
        }
    }
    // With nobody driving, apply() sees no pedal: the vehicle rolls to a stop and is then held by
    // the parking share.
    return DrivingInput{};
}

void VehicleBody::right_up() {
    glm::vec3 heading = object().forward();
    heading.y = 0.0F;
    // Yaw 0 faces +Z, hence atan2(x, z). A nose pointing straight up or down has no heading, and 0
    // is used.
    const float yaw = glm::length(heading) > 1e-3F ? std::atan2(heading.x, heading.z) : 0.0F;
    // Upright, the centre needs half the height plus suspension and wheel radius below it. A whole
    // height covers that even if the centre lay at ground level, so the vehicle drops onto its
    // wheels.
    const float lift = settings.size.y + settings.suspension_rest_length + settings.wheel_radius;
    object().set_rotation(glm::angleAxis(yaw, glm::vec3(0.0F, 1.0F, 0.0F)));
    object().set_position(object().position() + glm::vec3(0.0F, lift, 0.0F));
    if (RigidBody* b = body()) {
        b->set_velocity(glm::vec3(0.0F));
    }
    engine().log().write("VehicleBody on \"" + object().name() + "\": overturned; put back on its wheels");
}

void VehicleBody::update() {
    const double dt = engine().time().delta();
    if (dt <= 0.0) {
        return;  // frozen time: the controls stay as they were
    }
    apply(choose_input(dt));
}

void VehicleBody::apply(const DrivingInput& in) {
    // Stored before the return for a missing wheel set, so controls() is current even without
    // wheels.
    applied_ = in;
    if (in.horn_pressed && horn) {
        if (auto* source = object().get_component<AudioSource>()) {
            source->play_one_shot(horn);
        }
    }
    steer_ = in.steer;
    RaycastWheels* set = wheels();
    if (set == nullptr) {
        return;
    }
    const float speed = forward_speed();
    const auto count = static_cast<int>(set->wheels.size());
    int driven = 0;
    // Counted first, so that the total engine force can be shared out and does not grow with the
    // number of driven wheels.
    for (int i = 0; i < count; ++i) {
        driven += driven_wheel(settings, i) ? 1 : 0;
    }

    float drive = 0.0F;  // total engine force
    float brake = 0.0F;  // total brake force
    // The brake is tested first and so wins over the throttle. At 10 m/s it brakes; from 0.5 m/s
    // down the same pedal drives backwards, where the speed's sign is turned for taper().
    if (in.brake > 0.0F && speed > kStanding) {
        brake = in.brake * settings.brake_force;
        reversing_ = false;
    } else if (in.brake > 0.0F) {
        reversing_ = true;
        drive = -in.brake * settings.engine_force * kReverseShare * taper(-speed, settings.reverse_speed);
    } else if (in.throttle > 0.0F && speed < -kStanding) {
        brake = in.throttle * settings.brake_force;
        reversing_ = false;
    } else if (in.throttle > 0.0F) {
        reversing_ = false;
        drive = in.throttle * settings.engine_force * taper(speed, settings.top_speed);
    } else {
        reversing_ = false;
        const bool standing = std::abs(speed) < kStanding;
        brake = settings.brake_force * (standing ? kParkingShare : kRollingShare);
    }

    const float speed_share = std::clamp(std::abs(speed) / settings.top_speed, 0.0F, 1.0F);
    // The lock narrows with speed: 35 degrees with a steer_at_top_speed of 0.4 leaves 35 * (1 -
    // 0.6 * 0.5) = 24.5 at half of top speed.
    const float lock = settings.max_steer_degrees * kPi / 180.0F *
                       (1.0F - (1.0F - settings.steer_at_top_speed) * speed_share);
    // The handbrake acts on the last two wheels, half its force each, so the wheel set must list
    // the rear wheels last.
    const int rear_from = std::max(count - 2, 0);
    // Stays true after the hitch breaks, while the tractor exists: a torn-off trailer steers
    // straight and does not take in.steer.
    const bool towed = tractor_.get() != nullptr;
    const float drawbar = towed ? drawbar_steering() : 0.0F;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const bool is_driven = driven_wheel(settings, i);
        set->set_engine_force(index, is_driven && driven > 0 ? drive / static_cast<float>(driven) : 0.0F);
        float wheel_brake = count > 0 ? brake / static_cast<float>(count) : 0.0F;
        if (in.handbrake && i >= rear_from) {
            wheel_brake += settings.handbrake_force * 0.5F;
        }
        set->set_brake(index, wheel_brake);
        float angle = steered_wheel(settings, i) ? in.steer * lock : 0.0F;
        if (towed) {
            angle = steered_wheel(settings, i) ? drawbar : 0.0F;
        }
        set->set_steering(index, angle);
    }
}

}  // namespace convoy
