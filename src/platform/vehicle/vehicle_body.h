#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/scene_lookup.h"
#include "platform/vehicle/control_layout.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class BreakableJoint;
class ComputerDriver;
class RaycastWheels;
class RigidBody;
class SceneObject;

// Makes its object a wheeled vehicle on the physics world: when it wakes it gives the
// object a RigidBody of `settings.mass`, a BoxCollider of `settings.size` and the
// RaycastWheels of wheel_layout(settings) (a RigidBody or BoxCollider already on the
// object is used as it is, with the mass set). The object faces +Z. Its RigidBody is the
// vehicle's: it enters trigger zones, and its velocity is the vehicle's.
//
// Every frame it drives from the first of: an enabled ComputerDriver with a course on the
// same object; controls held by code (hold_input); the player's controls (when
// `player_controlled`): the DrivingInput service plus the screen's TouchDrivingControls,
// shaped by the control layout in force. Released controls
// otherwise (a parked vehicle, a trailer). Controls reach the wheels at the next physics
// step. The brake slows the vehicle down while it moves forward and backs it up once it
// has stopped; throttle while rolling backwards brakes first.
class VehicleBody final : public Component {
public:
    VehicleBody() = default;
    explicit VehicleBody(const VehicleSettings& vehicle_settings) : settings(vehicle_settings) {}

    // Read when the component wakes (sanitized, with a log line per bad field).
    VehicleSettings settings;
    // Whether the player's controls drive it when no computer driver does.
    bool player_controlled = true;
    // The scheme shaping the player's controls; empty: the stored "steercontrol".
    std::optional<ControlLayout> control_layout;
    // Sounded once on the object's AudioSource each time the horn control goes down.
    AudioClipPtr horn;

    // Drives with `controls` (raw, not shaped by a layout) instead of the player's until
    // release_input().
    void hold_input(const DrivingInput& controls) { held_ = controls; }
    void release_input() { held_.reset(); }

    // The controls applied in the last frame.
    [[nodiscard]] const DrivingInput& controls() const { return applied_; }
    // Speed along the vehicle's forward axis, m/s (negative backwards), as of the last
    // physics step.
    [[nodiscard]] float forward_speed() const;
    // Speed over ground regardless of direction, km/h.
    [[nodiscard]] float speed_kmh() const;
    [[nodiscard]] RigidBody* body() const;
    [[nodiscard]] RaycastWheels* wheels() const;
    // True while the engine drives it backwards.
    [[nodiscard]] bool reversing() const { return reversing_; }

    // Towed on a drawbar (hitch_trailer): while `joint` holds, the front axle turns to the
    // tractor's heading, as a trailer's turntable does; `point` is the hitch on the tractor
    // (its local coordinates). A null tractor clears it.
    void set_towed(SceneObject* tractor, glm::vec3 point, BreakableJoint* joint);
    [[nodiscard]] SceneObject* towed_by() const;

    void awake() override;
    void update() override;

private:
    [[nodiscard]] DrivingInput choose_input(double seconds);
    void apply(const DrivingInput& in);

    [[nodiscard]] float drawbar_steering() const;
    // Puts an overturned vehicle back on its wheels where it lies, facing the same way.
    void right_up();

    DrivingInput applied_;
    Ref<SceneObject> tractor_;
    Ref<BreakableJoint> tow_joint_;
    glm::vec3 tow_point_{0.0F};
    std::optional<DrivingInput> held_;
    bool reversing_ = false;
    float steer_ = 0.0F;
    // The screen's on-screen driving controls, found once per change of the scene.
    ComponentLookup<TouchDrivingControls> touch_controls_;
    // The object's first body, wheel set and computer driver, kept between the lookups that
    // find them.
    mutable Ref<RigidBody> body_;
    mutable Ref<RaycastWheels> wheels_;
    Ref<ComputerDriver> driver_;
    [[nodiscard]] ComputerDriver* driver();
};

}  // namespace convoy
