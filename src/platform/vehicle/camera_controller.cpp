#include "platform/vehicle/camera_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/driving_input.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/vehicle/driving_camera.h"

namespace convoy {

void CameraController::on_enable() {
    ++times_enabled_;
}

SceneObject* CameraController::followed() const {
    if (const auto* cam = object().get_component<DrivingCamera>()) {
        if (SceneObject* t = cam->target()) {
            return t;
        }
    }
    return target.get();
}

void CameraController::late_update() {
    SceneObject* t = followed();
    const double dt = engine().time().delta();
    if (t == nullptr || !(dt > 0.0)) {
        return;
    }
    const auto* input = engine().services().find<DrivingInput>();
    looking_back_ = look_back || (input != nullptr && input->camera);

    glm::vec3 heading = t->forward();
    heading.y = 0.0F;
    heading = glm::length(heading) > 1e-4F ? glm::normalize(heading) : glm::vec3(0.0F, 0.0F, 1.0F);
    const glm::vec3 up{0.0F, 1.0F, 0.0F};
    const glm::vec3 focus = t->position() + up * look_height;
    const glm::vec3 place = t->position() + heading * (looking_back_ ? distance : -distance) + up * height;

    // Looking back is a glance: it cuts to the view at once, as returning from it does.
    const float keep = std::exp(-std::max(follow_sharpness, 0.0F) * static_cast<float>(dt));
    glm::vec3 now = object().position();
    const bool cut = looking_back_ != was_looking_back_;
    now = cut ? place : place + (now - place) * keep;
    was_looking_back_ = looking_back_;
    object().set_position(now);
    if (glm::length(focus - now) > 1e-3F) {
        object().look_at(focus);
    }
}

}  // namespace convoy
