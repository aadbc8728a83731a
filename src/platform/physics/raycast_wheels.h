#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class PhysicsWorld;

// One wheel of a RaycastWheels set, in its object's local coordinates (the object faces
// +Z with +Y up, +X to its right).
struct WheelMount {
    // Where the suspension is fixed to the body; the wheel hangs below it along -Y.
    glm::vec3 connection{0.0F};
    float radius = 0.4F;                  // world units
    float suspension_rest_length = 0.3F;  // world units
};

// The suspension and grip shared by the wheels of a set.
struct WheelTuning {
    float suspension_stiffness = 30.0F;  // per unit of mass (Bullet's scale)
    float damping_compression = 2.3F;
    float damping_relaxation = 4.4F;
    float max_suspension_travel = 0.4F;  // world units
    float friction_slip = 2.0F;          // tyre grip; larger holds the road harder
    // 0..1: how much of the side force rolls the body; small values keep it upright.
    float roll_influence = 0.1F;
    // Per-wheel suspension force limit, newtons.
    float max_suspension_force = 60000.0F;
};

// Wheels on the RigidBody of the same object, as a raycast vehicle: each wheel is a ray
// cast down from its connection point; where it meets solid ground, suspension and tyre
// forces act on the body. The body's velocity (RigidBody::velocity) is the vehicle's. The
// wheels are made when both this component and a dynamic RigidBody are enabled on the
// object, and remade when the body is; `wheels` and `tuning` are read then.
//
// Controls are held until changed and take effect at the next fixed step. Read-outs are as
// of the last fixed step.
class RaycastWheels final : public Component {
public:
    RaycastWheels() = default;
    RaycastWheels(std::vector<WheelMount> wheel_mounts, const WheelTuning& wheel_tuning)
        : wheels(std::move(wheel_mounts)), tuning(wheel_tuning) {}

    std::vector<WheelMount> wheels;
    WheelTuning tuning;

    // Driving force of wheel `index` along the vehicle's forward axis, newtons (negative
    // drives backwards). Out-of-range indices are ignored, as are the next three.
    void set_engine_force(std::size_t index, float newtons);
    // Braking force of wheel `index`, newtons (0 or more; 0 rolls freely).
    void set_brake(std::size_t index, float newtons);
    // Steering angle of wheel `index`, radians; positive turns toward +X (right).
    void set_steering(std::size_t index, float radians);

    [[nodiscard]] float engine_force(std::size_t index) const;
    [[nodiscard]] float brake(std::size_t index) const;
    [[nodiscard]] float steering(std::size_t index) const;
    // True when the wheel touched the ground in the last fixed step.
    [[nodiscard]] bool in_contact(std::size_t index) const;
    // The object whose solid shape the wheel touched in the last fixed step (the ground, a
    // ramp, a crate...); null when it touched nothing or that object is gone.
    [[nodiscard]] SceneObject* ground(std::size_t index) const;
    // Where the wheel touched it, in world space; meaningful while in_contact().
    [[nodiscard]] glm::vec3 contact_point(std::size_t index) const;
    // Centre of the wheel in world space, world units.
    [[nodiscard]] glm::vec3 wheel_position(std::size_t index) const;
    // Spin of the wheel about its axle, radians (for drawing it).
    [[nodiscard]] float wheel_spin(std::size_t index) const;
    // Wheels touching the ground in the last fixed step.
    [[nodiscard]] int wheels_in_contact() const;
    // True while the physics world holds the wheels.
    [[nodiscard]] bool in_world() const { return in_world_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    struct WheelState {
        float engine_force = 0.0F;
        float brake = 0.0F;
        float steering = 0.0F;
        bool contact = false;
        Ref<SceneObject> ground;
        glm::vec3 contact_point{0.0F};
        glm::vec3 position{0.0F};
        float spin = 0.0F;
    };
    [[nodiscard]] WheelState* state(std::size_t index);
    [[nodiscard]] const WheelState* state(std::size_t index) const;
    // Sized to `wheels` when the world makes the wheels.
    std::vector<WheelState> states_;
    bool in_world_ = false;
};

}  // namespace convoy
