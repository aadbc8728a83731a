#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/core/type_key.h"

namespace convoy {

class Engine;
class SceneObject;
class TimedSequence;

// Base of every behaviour attached to a scene object. The engine calls the hooks at fixed
// moments (see Engine for the frame order); a hook is never called on a destroyed
// component or on one whose object is inactive, except on_disable/on_destroy.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Once, when the object is first active after the component was added (or the layout
    // that added it was built).
    virtual void awake() {}
    // Each time the component becomes enabled on an active object.
    virtual void on_enable() {}
    // Each time it stops being enabled on an active object, and before on_destroy.
    virtual void on_disable() {}
    // Once, before the first update, in the first frame it is active and enabled.
    virtual void start() {}
    // Every frame, after physics. (The base versions of update and late_update note that the
    // component has nothing to do there; the engine then leaves it out of that pass, and out
    // of its frame passes altogether once it has neither. An override must not call them.)
    virtual void update() { no_update_ = true; }
    // Every frame, after the delayed calls and sequences.
    virtual void late_update() { no_late_update_ = true; }
    // A trigger zone pair began or ended overlapping; `other` is the other side's object.
    virtual void on_trigger_enter(SceneObject& other) { (void)other; }
    virtual void on_trigger_exit(SceneObject& other) { (void)other; }
    // A solid contact began with `other`.
    virtual void on_collision_enter(SceneObject& other) { (void)other; }
    // A breakable joint on this object broke; `force` in newtons.
    virtual void on_joint_break(float force) { (void)force; }
    // Once, when the component (or its object) is destroyed.
    virtual void on_destroy() {}

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] const LifeToken& life_token() const { return life_; }

    [[nodiscard]] bool enabled() const { return enabled_; }
    // Enables or disables the component; on_enable/on_disable follow when its object is active.
    void set_enabled(bool enabled);
    // Enabled, not destroyed, and its object active in the hierarchy.
    [[nodiscard]] bool is_active_and_enabled() const;

    // --- Scheduling owned by this component (it ends with the component) ----------------
    // Runs `op` once after `seconds` of scaled time, under the diagnostic name `name`.
    void invoke(const std::string& name, double seconds, std::function<void()> op);
    // Cancels every pending delayed call of this component named `name`.
    void cancel_invoke(const std::string& name);
    // True while a delayed call named `name` is pending.
    [[nodiscard]] bool is_invoking(const std::string& name) const;
    // Starts a sequence owned by this component: it runs at once up to its first wait and
    // stops when this component's object is destroyed or deactivated.
    void start_sequence(TimedSequence sequence);

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    TypeKey exact_type_ = nullptr;  // the type it was made as (SceneObject::add_component)
    LifeToken life_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool no_update_ = false;
    bool no_late_update_ = false;
    bool destroyed_ = false;
    bool waiting_for_build_ = false;
    // True between on_enable and on_disable; keeps the two hooks paired.
    bool enable_notified_ = false;
    // Place in the engine's creation order.
    std::uint64_t order_ = 0;
};

}  // namespace convoy
