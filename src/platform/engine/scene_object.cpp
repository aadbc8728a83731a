/*
 * Implements the scene tree's node: activation, parenting, the cached world pose and the hand-over
 * of components to the engine. Transform setters only mark the subtree's poses dirty; the next
 * read computes them, ancestors first. Changes to the tree, names or tags move the engine's scene
 * serial on, while a change of effective activation marks its active list stale before the subtree
 * is woken or disabled.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace convoy {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_name(std::string name) {
    name_ = std::move(name);
    engine_->scene_changed();
}

void SceneObject::set_tag(std::string tag) {
    tag_ = std::move(tag);
    engine_->scene_changed();
}

void SceneObject::set_layer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
    // Where asserts are compiled out, the clamp still keeps the layer in range: 40 becomes 31.
    layer_ = std::clamp(layer, 0, 31);
}

void SceneObject::refresh_active_flags() {
    const bool now = active_self_ && (parent_ == nullptr || parent_->active_in_hierarchy_);
    // Descendants derive their flags from this one, so when it stays the same theirs are right
    // already and the walk can stop.
    if (now == active_in_hierarchy_) {
        return;
    }
    active_in_hierarchy_ = now;
    engine_->activation_changed();
    for (const auto& c : children_) {
        c->refresh_active_flags();
    }
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) {
        return;
    }
    // Taken before the flags change, because propagate_activation compares old with new. Under an
    // inactive parent both are false, so only active_self_ changes and nothing wakes.
    bool was_active = active_in_hierarchy();
    active_self_ = active;
    refresh_active_flags();
    propagate_activation(was_active);
}

void SceneObject::propagate_activation(bool was_active) {
    bool now_active = active_in_hierarchy();
    if (was_active == now_active) {
        return;
    }
    if (now_active) {
        engine_->wake_subtree(*this);
    } else {
        engine_->disable_subtree(*this);
    }
}

SceneObject* SceneObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::find_child(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

SceneObject& SceneObject::create_child(std::string name) {
    auto owned = std::make_unique<SceneObject>(*engine_, std::move(name));
    owned->id_ = engine_->next_object_id_++;
    owned->parent_ = this;
    // A new child has active_self_ true, so its effective state is simply the parent's.
    owned->active_in_hierarchy_ = active_in_hierarchy_;
    engine_->scene_changed();
    children_.push_back(std::move(owned));
    return *children_.back();
}

void SceneObject::set_parent(SceneObject* new_parent) {
    SceneObject* target = new_parent != nullptr ? new_parent : engine_->scene_root_.get();
    // The engine's root containers have no parent and cannot be moved.
    if (target == parent_ || parent_ == nullptr) {
        return;
    }
    // Walks up from the target. Meeting this object would mean a cycle cut off from the root, so
    // the move is refused even where the assert is compiled out.
    for (const SceneObject* o = target; o != nullptr; o = o->parent_) {
        assert(o != this && "an object cannot become its own descendant");
        if (o == this) {
            return;
        }
    }
    // The world pose depends on the old parent, so it must be read before the object is relinked;
    // it is put back below as a new local pose.
    glm::vec3 world_pos = position();
    glm::quat world_rot = rotation();
    bool was_active = active_in_hierarchy();
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != siblings.end());
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = target;
    target->children_.push_back(std::move(self));
    pose_changed();
    engine_->scene_changed();
    set_position(world_pos);
    set_rotation(world_rot);
    refresh_active_flags();
    propagate_activation(was_active);
}

void SceneObject::pose_changed() {
    if (pose_dirty_) {
        return;  // its subtree is dirty already
    }
    pose_dirty_ = true;
    if (pose_watcher_ != nullptr) {
        pose_watcher_->pose_dirtied(*this);
    }
    for (const auto& c : children_) {
        c->pose_changed();
    }
}

void SceneObject::compute_pose() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0F), local_position_) * glm::toMat4(local_rotation_) *
                      glm::scale(glm::mat4(1.0F), local_scale_);
    if (parent_ == nullptr) {
        world_matrix_ = local;
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
    } else {
        // Refreshing the parent first means a clean object has only clean ancestors, which is what
        // lets pose_changed stop at an object that is already dirty.
        parent_->refresh_pose();
        world_matrix_ = parent_->world_matrix_ * local;
        // With an unrotated parent at x 10 and scale 2, a local x of 1 lands at world x 12.
        world_position_ = glm::vec3(parent_->world_matrix_ * glm::vec4(local_position_, 1.0F));
        world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
    }
    pose_dirty_ = false;
    // The first computation makes this 1, so the inverse caches, whose serials start at 0, never
    // pass for current before they are filled.
    ++pose_serial_;
}

const glm::mat4& SceneObject::world_inverse() const {
    refresh_pose();
    if (inverse_serial_ != pose_serial_) {
        world_inverse_ = glm::inverse(world_matrix_);
        inverse_serial_ = pose_serial_;
    }
    return world_inverse_;
}

const glm::quat& SceneObject::rotation_inverse() const {
    refresh_pose();
    if (rotation_inverse_serial_ != pose_serial_) {
        rotation_inverse_ = glm::inverse(world_rotation_);
        rotation_inverse_serial_ = pose_serial_;
    }
    return rotation_inverse_;
}

void SceneObject::set_position(glm::vec3 world) {
    if (parent_ == nullptr) {
        local_position_ = world;
    } else {
        // Undoes the parent's transform: under a parent at x 10 with scale 2, world x 12 is stored
        // as local x 1.
        local_position_ = glm::vec3(parent_->world_inverse() * glm::vec4(world, 1.0F));
    }
    pose_changed();
}

void SceneObject::set_rotation(glm::quat world) {
    world = glm::normalize(world);
    local_rotation_ = parent_ != nullptr ? glm::normalize(parent_->rotation_inverse() * world) : world;
    pose_changed();
}

glm::vec3 SceneObject::forward() const {
    return rotation() * glm::vec3(0.0F, 0.0F, 1.0F);
}

// `axis` must not be zero, as it is normalised. A turn of 90 degrees about +Y through the origin
// takes (0, 0, 1) to (1, 0, 0).
void SceneObject::rotate_around(glm::vec3 point, glm::vec3 axis, float degrees) {
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    set_position(point + turn * (position() - point));
    set_rotation(turn * rotation());
}

void SceneObject::look_at(glm::vec3 target, glm::vec3 up) {
    glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6F) {
        return;
    }
    dir = glm::normalize(dir);
    // quatLookAtLH maps +Z to `dir`, matching forward().
    if (glm::length(glm::cross(dir, up)) < 1e-6F) {
        // An up hint parallel to `dir` leaves the roll undefined; with the default hint this
        // happens when looking straight up or down.
        up = glm::vec3(0.0F, 0.0F, 1.0F);
    }
    set_rotation(glm::quatLookAtLH(dir, up));
}

void SceneObject::attach(std::unique_ptr<Component> component, TypeKey exact_type) {
    // The owner and type are set before register_component, since outside a layout build the
    // component wakes at once and may use its object.
    component->object_ = this;
    component->exact_type_ = exact_type;
    Component& ref = *component;
    components_.push_back(std::move(component));
    engine_->register_component(ref);
}

void SceneObject::destroy() {
    // The root containers ignore the request, and a repeated one changes nothing.
    if (!is_container_ && !destroy_requested_) {
        destroy_requested_ = true;
        engine_->destroys_pending_ = true;
    }
}

void set_active(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) {
        o->set_active(active);
    }
}

bool is_shown(const Ref<SceneObject>& object) {
    SceneObject* o = object.get();
    // An object that is active itself but has an inactive ancestor does not count as shown.
    return o != nullptr && o->active_in_hierarchy();
}

}  // namespace convoy
