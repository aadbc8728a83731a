#include "layouts/steering_wheel_control.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/touch_driving_controls.h"

namespace convoy {

void SteeringWheelControl::update() {
    const auto* button = object().get_component<UiButton>();
    float steer = 0.0F;
    if (button != nullptr && button->held() && full_lock_at > 0.0F) {
        const float across = button->hold_point().x;
        steer = std::isfinite(across) ? std::clamp(across / full_lock_at, -1.0F, 1.0F) : 0.0F;
    }
    apply(steer);
}

void SteeringWheelControl::on_disable() {
    apply(0.0F);
}

void SteeringWheelControl::apply(float steer) {
    steer_ = steer;
    if (TouchDrivingControls* controls = touch.get()) {
        controls->set_steer(steer);
    }
    // A turn about +z is counter-clockwise on screen; steering right turns the wheel
    // clockwise, as a real one does.
    object().set_local_rotation(
        glm::angleAxis(glm::radians(-steer * max_turn_degrees), glm::vec3(0.0F, 0.0F, 1.0F)));
}

}  // namespace convoy
