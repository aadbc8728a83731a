/*
 * Turns the vehicle on show, frames it with the camera and writes its figures, afresh on each
 * update. The first active child of the holder is the one on show. Its index also picks the
 * length, settings, price and lock key, so those lists must follow the holder's child order.
 */
#include "layouts/vehicle_stand.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/level/stored_progress.h"
#include "layouts/vehicle_looks.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"

namespace convoy {

void VehicleStand::update() {
    SceneObject* holder = vehicles.get();
    if (holder == nullptr) {
        return;
    }
    // turn_ begins at -1, meaning not started, so start_degrees can still be set until the first
    // update that has a holder.
    if (turn_ < 0.0F) {
        turn_ = start_degrees;
    }
    turn_ =
        std::fmod(turn_ + turn_degrees_per_second * static_cast<float>(engine().time().real_delta()), 360.0F);
    for (std::size_t i = 0; i < holder->child_count(); ++i) {
        SceneObject* shown = holder->child(i);
        if (shown == nullptr || !shown->active_self()) {
            continue;
        }
        shown->set_local_rotation(glm::angleAxis(glm::radians(turn_), glm::vec3{0.0F, 1.0F, 0.0F}));
        const float length = i < lengths.size() ? lengths[i] : 5.0F;
        if (SceneObject* cam = camera.get()) {
            // Far enough to see the whole length as it turns, raised to look down on it.
            const float distance = 3.0F + 0.85F * length;
            // A 10 m vehicle gives a distance of 11.5 and a camera height of 4.03.
            cam->set_position({0.0F, 0.22F * distance + 1.5F, -distance});
            cam->look_at({0.0F, 1.4F, 0.0F});
        }
        if (UiText* text = figures.get(); text != nullptr && i < settings.size()) {
            const int index = static_cast<int>(i);
            const bool owned = engine().prefs().get_int(progress::vehicle_lock_key(index), 0) == 1;
            text->text = vehicle_figures(settings[i], i < prices.size() ? prices[i] : 0, owned);
        }
        // Later active children are left alone: one vehicle is on show at a time.
        break;
    }
}

}  // namespace convoy
