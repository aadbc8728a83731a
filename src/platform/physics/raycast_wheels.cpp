/*
 * Holds per-wheel controls and read-outs between the game code and the physics world, and does no
 * simulation itself. Setters write into states_, where the controls stay until changed.
 * PhysicsWorld, a friend, has access to the same entries, and the getters report what they hold.
 * Enabling the component registers it with the world and disabling takes it out, if the engine has
 * one.
 */
#include "platform/physics/raycast_wheels.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

namespace convoy {

// Grows states_ to match `wheels` on demand, so controls can be set before the world makes the
// wheels. With 4 wheels and no states yet, index 1 creates 4 entries and returns the second, while
// index 4 gives null. Growth may move the entries, so don't keep the pointer across calls.
RaycastWheels::WheelState* RaycastWheels::state(std::size_t index) {
    if (states_.size() < wheels.size()) {
        states_.resize(wheels.size());
    }
    return index < wheels.size() ? &states_[index] : nullptr;
}

// A const read cannot grow states_, so a wheel without an entry yet gives null and the getters
// fall back to zero, false or null.
const RaycastWheels::WheelState* RaycastWheels::state(std::size_t index) const {
    return index < wheels.size() && index < states_.size() ? &states_[index] : nullptr;
}

void RaycastWheels::set_engine_force(std::size_t index, float newtons) {
    // A NaN or infinite value is dropped and the previous force stays in effect.
    if (WheelState* s = state(index); s != nullptr && std::isfinite(newtons)) {
        s->engine_force = newtons;
    }
}

void RaycastWheels::set_brake(std::size_t index, float newtons) {
    if (WheelState* s = state(index); s != nullptr && std::isfinite(newtons)) {
        // Negative braking is clamped to 0: -50 is stored as 0, which replaces the earlier brake
        // value.
        s->brake = std::max(0.0F, newtons);
    }
}

void RaycastWheels::set_steering(std::size_t index, float radians) {
    if (WheelState* s = state(index); s != nullptr && std::isfinite(radians)) {
        s->steering = radians;
    }
}

float RaycastWheels::engine_force(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->engine_force : 0.0F;
}

float RaycastWheels::brake(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->brake : 0.0F;
}

float RaycastWheels::steering(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->steering : 0.0F;
}

bool RaycastWheels::in_contact(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr && s->contact;
}

SceneObject* RaycastWheels::ground(std::size_t index) const {
    const WheelState* s = state(index);
    // Contact is checked first, so an object left in the entry is not reported once the wheel is
    // off the ground.
    return s != nullptr && s->contact ? s->ground.get() : nullptr;
}

glm::vec3 RaycastWheels::contact_point(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->contact_point : glm::vec3(0.0F);
}

glm::vec3 RaycastWheels::wheel_position(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->position : glm::vec3(0.0F);
}

float RaycastWheels::wheel_spin(std::size_t index) const {
    const WheelState* s = state(index);
    return s != nullptr ? s->spin : 0.0F;
}

int RaycastWheels::wheels_in_contact() const {
    return static_cast<int>(
        std::count_if(states_.begin(), states_.end(), [](const WheelState& s) { return s.contact; }));
}

void RaycastWheels::on_enable() {
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->add_wheels(*this);
    }
}

void RaycastWheels::on_disable() {
    if (auto* world = engine().services().find<PhysicsWorld>()) {
        world->remove_wheels(*this);
    }
}

}  // namespace convoy
