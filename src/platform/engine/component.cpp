/*
 * Passes a component's requests on to the engine: enabling goes through Engine::wake, while
 * delayed calls and sequences go to the shared scheduler with this component as their owner. The
 * engine is reached through object_, so scheduling needs a component already attached to an
 * object.
 */
#include "platform/engine/component.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

Engine& Component::engine() const {
    return object_->engine();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (object_ != nullptr) {
        engine().activation_changed();
    }
    if (destroyed_) {
        return;
    }
    if (enabled) {
        engine().wake(*this);
    } else if (enable_notified_) {
        // Cleared before the hook, so that deactivating the object inside on_disable does not call
        // it again. A component disabled before its on_enable ran gets no on_disable.
        enable_notified_ = false;
        on_disable();
    }
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && object_ != nullptr && object_->active_in_hierarchy();
}

void Component::invoke(const std::string& name, double seconds, std::function<void()> op) {
    engine().scheduler().add_delayed(*this, name, seconds, std::move(op));
}

void Component::cancel_invoke(const std::string& name) {
    engine().scheduler().cancel_delayed(*this, name);
}

bool Component::is_invoking(const std::string& name) const {
    return engine().scheduler().has_delayed(*this, name);
}

void Component::start_sequence(TimedSequence sequence) {
    if (destroyed_ || !object_->active_in_hierarchy()) {
        engine().log().write("sequence not started: object \"" + object_->name() + "\" is inactive");
        return;
    }
    engine().scheduler().start(*this, std::move(sequence));
}

}  // namespace convoy
