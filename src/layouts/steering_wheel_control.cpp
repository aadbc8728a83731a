/*
 * Turns a held pointer into steering and draws the wheel to match. Each update() takes one of two
 * sources: the button's hold point, which steers and turns the wheel, or the player's vehicle,
 * whose steering is only drawn. Both end in apply(), which stores the values, passes the steering
 * on and rotates the object.
 */
#include "layouts/steering_wheel_control.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void SteeringWheelControl::update() {
    const auto* button = object().get_component<UiButton>();
    if (button != nullptr && button->held() && full_lock_at > 0.0F) {
        const float across = button->hold_point().x;
        // With full_lock_at 0.8, a hold at 0.4 steers 0.5 and one at 1.0 gives 1.25, cut to 1.
        // std::clamp would let a NaN through, hence the finite check.
        const float steer = std::isfinite(across) ? std::clamp(across / full_lock_at, -1.0F, 1.0F) : 0.0F;
        apply(steer, steer);
        return;
    }
    float shown = 0.0F;
    if (SceneObject* vehicle = vehicle_.find(engine())) {
        if (const auto* body = vehicle->get_component<VehicleBody>();
            body != nullptr && body->player_controlled) {
            const float driven = body->controls().steer;
            shown = std::isfinite(driven) ? std::clamp(driven, -1.0F, 1.0F) : 0.0F;
        }
    }
    apply(0.0F, shown);
}

void SteeringWheelControl::on_disable() {
    // No update() follows while disabled, so the last steering has to be cleared here.
    apply(0.0F, 0.0F);
}

void SteeringWheelControl::apply(float steer, float shown) {
    steer_ = steer;
    shown_ = shown;
    if (TouchDrivingControls* controls = touch.get()) {
        controls->set_steer(steer);
    }
    // A turn about +z is counter-clockwise on screen; steering right turns the wheel
    // clockwise, as a real one does.
    object().set_local_rotation(
        glm::angleAxis(glm::radians(-shown * max_turn_degrees), glm::vec3(0.0F, 0.0F, 1.0F)));
}

}  // namespace convoy
