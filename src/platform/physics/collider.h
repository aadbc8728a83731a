#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

class PhysicsWorld;
struct Heightfield;

// What a collider's shape is, in world units (object scale is not applied).
struct ColliderShape {
    enum class Kind { kBox, kSphere, kHeightfield };
    Kind kind = Kind::kBox;
    glm::vec3 size{1.0F};                            // box: full edge lengths
    float radius = 0.5F;                             // sphere
    std::shared_ptr<const Heightfield> heightfield;  // heightfield: the ground's samples
};

// A collision shape on an object, on the object's layer. Solid colliders on an object
// with a RigidBody move with that body; without one they are static scenery that follows
// the object's transform. A trigger collider has no contact response: the physics world
// reports trigger enter and exit for it instead.
//
// The fields are read when the collider is enabled; call apply_changes() after changing
// them on an enabled collider.
class Collider : public Component {
public:
    // True for a trigger zone.
    bool is_trigger = false;
    // Offset of the shape's centre from the object's origin, in the object's local axes.
    glm::vec3 center{0.0F};

    [[nodiscard]] virtual ColliderShape shape() const = 0;
    // The physics layer (0 to 31): the layer of the collider's object.
    [[nodiscard]] int layer() const;
    // Re-registers the collider with the physics world so that field changes take effect.
    void apply_changes();

    void on_enable() override;
    void on_disable() override;

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    // Registration number in the world (unique for the world's lifetime; 0: not registered).
    std::uint64_t physics_serial_ = 0;
};

// A box of edge lengths `size` around `center`.
class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 box_size, bool trigger = false) : size(box_size) { is_trigger = trigger; }
    glm::vec3 size{1.0F};
    [[nodiscard]] ColliderShape shape() const override;
};

// A sphere of `radius` around `center`.
class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float sphere_radius, bool trigger = false) : radius(sphere_radius) {
        is_trigger = trigger;
    }
    float radius = 0.5F;
    [[nodiscard]] ColliderShape shape() const override;
};

}  // namespace convoy
