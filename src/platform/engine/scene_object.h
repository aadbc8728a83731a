#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/core/type_key.h"
#include "platform/engine/component.h"

namespace convoy {

class Component;
class Engine;
class SceneObject;

// Told when an object's world pose stops being current: its transform or an ancestor's
// changed. Once told, it is not told again until the pose has been read (computed afresh).
class PoseWatcher {
public:
    virtual void pose_dirtied(SceneObject& object) = 0;

protected:
    PoseWatcher() = default;
    ~PoseWatcher() = default;
    PoseWatcher(const PoseWatcher&) = default;
    PoseWatcher& operator=(const PoseWatcher&) = default;
};

// A node of the running scene. The tree owns its children and the object owns its
// components; everything else refers to objects through Ref. destroy() is deferred to the
// end of the frame.
class SceneObject final {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    [[nodiscard]] Engine& engine() const { return *engine_; }
    [[nodiscard]] const LifeToken& life_token() const { return life_; }
    // Unique for the engine's lifetime; never reused.
    [[nodiscard]] unsigned long long id() const { return id_; }

    // --- Identity -------------------------------------------------------------------------
    [[nodiscard]] const std::string& name() const { return name_; }
    void set_name(std::string name);
    // "Untagged" unless set.
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    [[nodiscard]] bool compare_tag(const std::string& tag) const { return tag_ == tag; }
    // Physics layer, 0 to 31.
    [[nodiscard]] int layer() const { return layer_; }
    void set_layer(int layer);

    // --- Activation -----------------------------------------------------------------------
    [[nodiscard]] bool active_self() const { return active_self_; }
    // True when this object and all its ancestors are active (a flag kept by every
    // activation change, not a walk).
    [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Shows or hides the object; components below it get on_enable/on_disable (and awake on
    // their first activation) as their effective state changes.
    void set_active(bool active);

    // --- Tree -----------------------------------------------------------------------------
    // The parent object; null for an object at the scene root.
    [[nodiscard]] SceneObject* parent() const {
        return parent_ != nullptr && !parent_->is_container_ ? parent_ : nullptr;
    }
    [[nodiscard]] std::size_t child_count() const { return children_.size(); }
    // Child by index, or null when the index is out of range.
    [[nodiscard]] SceneObject* child(std::size_t index) const;
    // First direct child with that name, active or not; null when there is none.
    [[nodiscard]] SceneObject* find_child(const std::string& name) const;
    // Creates a child at the end of the child list (local transform = identity).
    SceneObject& create_child(std::string name);
    // Moves this object under a new parent (null = the scene root), keeping its world pose.
    void set_parent(SceneObject* new_parent);
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    // --- Transform (positions in world units, rotations as unit quaternions) --------------
    [[nodiscard]] glm::vec3 local_position() const { return local_position_; }
    [[nodiscard]] glm::quat local_rotation() const { return local_rotation_; }
    [[nodiscard]] glm::vec3 local_scale() const { return local_scale_; }
    void set_local_position(glm::vec3 p) {
        local_position_ = p;
        pose_changed();
    }
    void set_local_rotation(glm::quat r) {
        local_rotation_ = glm::normalize(r);
        pose_changed();
    }
    void set_local_scale(glm::vec3 s) {
        local_scale_ = s;
        pose_changed();
    }
    // World pose, from a cache that a transform change clears on the object's subtree.
    [[nodiscard]] glm::vec3 position() const {
        refresh_pose();
        return world_position_;
    }
    [[nodiscard]] glm::quat rotation() const {
        refresh_pose();
        return world_rotation_;
    }
    // Moves on whenever the world pose is computed afresh after a change of the object's
    // transform or an ancestor's; a reader that kept it can tell the pose is the same since.
    [[nodiscard]] std::uint64_t pose_serial() const {
        refresh_pose();
        return pose_serial_;
    }
    // The one watcher of the object's pose (the physics world, for the objects it holds);
    // null for none.
    void set_pose_watcher(PoseWatcher* watcher) { pose_watcher_ = watcher; }
    [[nodiscard]] PoseWatcher* pose_watcher() const { return pose_watcher_; }
    void set_position(glm::vec3 world);
    void set_rotation(glm::quat world);
    // Direction of the object's local +Z axis in world space.
    [[nodiscard]] glm::vec3 forward() const;
    // Turns the object about `axis` (world space) through `point` by `degrees`, moving its
    // position and its rotation together.
    void rotate_around(glm::vec3 point, glm::vec3 axis, float degrees);
    // Turns the object so that its +Z axis points at `target`, with `up` as the up hint.
    void look_at(glm::vec3 target, glm::vec3 up = {0.0F, 1.0F, 0.0F});

    // --- Components -----------------------------------------------------------------------
    // Adds a component. Outside a layout build it wakes at once (awake, then on_enable when
    // the object is active); inside one it wakes when the build ends.
    template <typename T, typename... Args>
    T& add_component(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned), type_key<T>());
        return ref;
    }
    // First component of type T (including disabled ones); null when there is none.
    template <typename T>
    [[nodiscard]] T* get_component() const {
        if constexpr (std::is_final_v<T>) {
            // Nothing derives from T: a comparison of the exact type (noted when the
            // component was added) answers as the cast would, for less.
            for (const auto& c : components_) {
                if (c != nullptr && c->exact_type_ == type_key<T>()) {
                    return static_cast<T*>(c.get());
                }
            }
        } else {
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    // First component of type T on this object or any descendant (active or not).
    template <typename T>
    [[nodiscard]] T* get_component_in_children() const {
        if (auto* t = get_component<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (auto* t = child->get_component_in_children<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- Lifetime -------------------------------------------------------------------------
    // Requests destruction at the end of the frame (children go with it).
    void destroy();
    [[nodiscard]] bool destroy_requested() const { return destroy_requested_; }

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> component, TypeKey exact_type);
    void propagate_activation(bool was_active);
    // Sets active_in_hierarchy_ from the parent's flag and this object's own, and the
    // subtree's below it when it changed.
    void refresh_active_flags();
    [[nodiscard]] glm::mat4 world_matrix() const {
        refresh_pose();
        return world_matrix_;
    }
    // The inverses of world_matrix() and rotation(), worked out once per pose: children
    // placed in world coordinates ask for them each time (the scene root's, every frame).
    [[nodiscard]] const glm::mat4& world_inverse() const;
    [[nodiscard]] const glm::quat& rotation_inverse() const;
    // Clears the cached world pose of this object and its subtree.
    void pose_changed();
    void refresh_pose() const {
        if (pose_dirty_) {
            compute_pose();
        }
    }
    void compute_pose() const;

    Engine* engine_;
    LifeToken life_;
    unsigned long long id_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_requested_ = false;
    bool is_container_ = false;  // the engine's scene or persistent root
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    glm::vec3 local_position_{0.0F};
    glm::quat local_rotation_{1.0F, 0.0F, 0.0F, 0.0F};
    glm::vec3 local_scale_{1.0F};
    // The world pose cache. A dirty object's descendants are all dirty, so clearing a
    // subtree stops at objects that are dirty already.
    mutable bool pose_dirty_ = true;
    mutable glm::mat4 world_matrix_{1.0F};
    mutable glm::vec3 world_position_{0.0F};
    mutable glm::quat world_rotation_{1.0F, 0.0F, 0.0F, 0.0F};
    mutable std::uint64_t pose_serial_ = 0;
    mutable glm::mat4 world_inverse_{1.0F};
    mutable glm::quat rotation_inverse_{1.0F, 0.0F, 0.0F, 0.0F};
    // The pose_serial_ that world_inverse_ and rotation_inverse_ are of; 0: none.
    mutable std::uint64_t inverse_serial_ = 0;
    mutable std::uint64_t rotation_inverse_serial_ = 0;
    PoseWatcher* pose_watcher_ = nullptr;
};

// Shows or hides an object held by a ref; does nothing when the ref is empty.
void set_active(const Ref<SceneObject>& object, bool active);
// True when the ref holds an object that is active in the hierarchy.
[[nodiscard]] bool is_shown(const Ref<SceneObject>& object);

}  // namespace convoy
