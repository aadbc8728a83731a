/*
 * Turns an object towards the first child of a container that is looked up once, by name, after a
 * delay. If the lookup finds nothing it is not repeated, and update() leaves the rotation alone.
 */
#include "game/driving/look_at.h"

#include <string>

#include "platform/engine/engine.h"

namespace convoy {

void LookAt::start() {
    invoke("findCheckPoints", 0.5, [this] { findCheckPoints(); });
}

void LookAt::findCheckPoints() {
    SceneObject* container = engine().find("checkPoints");
    target = container;
    if (container != nullptr) {
        engine().log().write("target = " + std::to_string(container->child_count()));
    }
}

void LookAt::update() {
    SceneObject* container = target.get();
    if (container == nullptr || container->child_count() == 0) {
        return;
    }
    object().look_at(container->child(0)->position(), glm::vec3(0.0F, 1.0F, 0.0F));
}

}  // namespace convoy
