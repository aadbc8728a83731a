/*
 * Moves a gate and switches its collider only when its flags change state, measuring the lift from
 * the position stored at start so that repeated openings do not add up.
 */
#include "layouts/gate_animator.h"

#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/animation_flags.h"

namespace convoy {

void GateAnimator::start() {
    closed_position_ = object().local_position();
}

void GateAnimator::late_update() {
    auto* flags = object().get_component<AnimationFlags>();
    // The closing flag wins when both are set.
    const bool open = flags != nullptr && flags->get_bool("isopen") && !flags->get_bool("isclose");
    if (open == open_) {
        return;
    }
    open_ = open;
    object().set_local_position(closed_position_ + glm::vec3(0.0F, open ? lift : 0.0F, 0.0F));
    if (auto* solid = object().get_component<BoxCollider>()) {
        solid->set_enabled(!open);
    }
}

}  // namespace convoy
