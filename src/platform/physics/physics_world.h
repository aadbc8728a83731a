#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace convoy {

class BreakableJoint;
class Collider;
class Engine;
class RaycastWheels;
class RigidBody;

struct PhysicsSettings {
    // Seconds of scaled time per physics step.
    double fixed_step = 1.0 / 60.0;
    // Steps run at most per frame; scaled time beyond that is dropped, so a long frame
    // slows the simulation down instead of stalling the game.
    int max_steps_per_frame = 8;
    // World units per second squared.
    glm::vec3 gravity{0.0F, -9.81F, 0.0F};
};

// Every layer (a layer mask that lets all 32 layers through).
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFU;

// The rigid-body world of an engine, an engine service (engine.services()). Colliders,
// bodies, joints and wheel sets (RaycastWheels) register themselves while they are enabled on active objects.
//
// After each fixed step it dispatches, through the engine, to the components of both
// objects: trigger enter and exit (once per entry and per exit of a collider pair; a
// collider that is disabled, deactivated or destroyed ends its pairs with an exit to the
// other side at once), collision enter (a solid contact between two objects began), and
// joint break (to the joint's object, with the force in newtons). A trigger event needs a
// RigidBody on at least one of the two objects. Moving bodies sweep their path through
// trigger zones, so a fast body cannot cross a thin zone unseen: a zone crossed within one
// step gets its enter and then its exit, in the order along the path.
class PhysicsWorld {
public:
    PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Registers a new world as the engine's physics service, hooks it into the frame
    // order (physics step) and takes in the colliders, bodies, joints and wheel sets already
    // enabled.
    static PhysicsWorld& install(Engine& engine, PhysicsSettings settings = {});

    // Frame step: runs as many fixed steps as `scaled_seconds` (plus what is left from
    // earlier frames) holds; none while scaled time stands still.
    void step(double scaled_seconds);
    // Runs exactly one fixed step and its events.
    void step_fixed();
    // Fixed steps run since the world was made.
    [[nodiscard]] std::uint64_t steps_run() const;
    [[nodiscard]] const PhysicsSettings& settings() const { return settings_; }
    void set_gravity(glm::vec3 units_per_second_squared);

    // Every enabled collider on an active object whose shape overlaps the sphere of
    // `radius` around `center` (world units) and whose layer is in `layer_mask` (bit n =
    // layer n); triggers included. Each collider appears once. The pointers are valid
    // until the next change of the scene.
    [[nodiscard]] std::vector<Collider*> overlap_sphere(glm::vec3 center, float radius,
                                                        std::uint32_t layer_mask) const;
    // The same into `found` (cleared first), for a caller that keeps its buffer. It is a
    // broadphase query: the layer mask sorts out candidates before any shape is tested,
    // and only what moved since the last step is placed first.
    void overlap_sphere(glm::vec3 center, float radius, std::uint32_t layer_mask,
                        std::vector<Collider*>& found) const;

    // A sphere of `radius` moved from `from` to `to` (world units) against the static world:
    // the solid colliders of objects without a RigidBody (scenery, walls, the ground) whose
    // layer is in `layer_mask`; bodies and trigger zones are not met. The fraction of the
    // way (0..1) at which the sphere first touches one; nullopt when it goes all the way.
    // It changes nothing in the simulation (scenery out of Bullet's world stays out).
    [[nodiscard]] std::optional<float> cast_sphere_static(glm::vec3 from, glm::vec3 to, float radius,
                                                          std::uint32_t layer_mask) const;

private:
    friend class Collider;
    friend class RigidBody;
    friend class BreakableJoint;
    friend class RaycastWheels;
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void add_body(RigidBody& body);
    void remove_body(RigidBody& body);
    void body_changed(RigidBody& body);
    void set_body_velocity(RigidBody& body, glm::vec3 velocity);
    void stop_body(RigidBody& body);
    void add_joint(BreakableJoint& joint);
    void remove_joint(BreakableJoint& joint);
    void add_wheels(RaycastWheels& wheels);
    void remove_wheels(RaycastWheels& wheels);
    void collider_changed(Collider& collider);
    // The components' world-side state, for the implementation.
    static std::uint64_t& serial_of(Collider& collider);
    static glm::vec3& velocity_of(RigidBody& body);
    static void mark_broken(BreakableJoint& joint);

    struct Impl;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy
