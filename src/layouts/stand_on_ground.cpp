/*
 * Adds the lift to whatever position the object has at start.
 */
#include "layouts/stand_on_ground.h"

#include "platform/engine/scene_object.h"

namespace convoy {

void StandOnGround::start() {
    object().set_position(object().position() + glm::vec3(0.0F, lift, 0.0F));
}

}  // namespace convoy
