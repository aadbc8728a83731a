#include "layouts/chase_framing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "layouts/cargo_hitch.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

ChaseSettings chase_settings(float length, float height, float trailer_length) {
    // Far enough back to see past the vehicle and its trailer, high enough to look over
    // them, and aimed ahead of the roof so the vehicle sits low in the picture.
    ChaseSettings s;
    s.distance = std::max(10.0F, 1.5F * length + 6.0F) + trailer_length;
    s.height = std::max(5.0F, 1.2F * height + 3.0F) + 0.25F * trailer_length;
    s.look_height = 0.7F * s.height;
    return s;
}

void ChaseFraming::update() {
    auto* chase = object().get_component<CameraController>();
    SceneObject* followed = chase != nullptr ? chase->followed() : nullptr;
    // The followed point is a child of the vehicle (its camera target) or the vehicle.
    SceneObject* vehicle = followed;
    while (vehicle != nullptr && vehicle->get_component<VehicleBody>() == nullptr) {
        vehicle = vehicle->parent();
    }
    if (vehicle == nullptr) {
        return;
    }
    // Each body's box, down to the ground under its wheels.
    struct Box {
        SceneObject* object = nullptr;
        glm::vec3 lo{0.0F};
        glm::vec3 hi{0.0F};
    };
    auto box_of = [](SceneObject& o, const VehicleSettings& s) {
        const glm::vec3 half = s.size * 0.5F;
        const float wheels = half.y + s.suspension_rest_length + s.wheel_radius;
        return Box{&o, {-half.x, -wheels, -half.z}, half};
    };
    const VehicleSettings& settings = vehicle->get_component<VehicleBody>()->settings;
    std::array<Box, 2> boxes{box_of(*vehicle, settings)};
    std::size_t count = 1;
    float trailer_length = 0.0F;
    if (auto* hitch = vehicle->get_component<CargoHitch>(); hitch != nullptr && hitch->hitched()) {
        if (SceneObject* trailer = hitch->trailer.get()) {
            if (auto* body = trailer->get_component<VehicleBody>()) {
                trailer_length = body->settings.size.z;
                boxes[count++] = box_of(*trailer, body->settings);
            }
        }
    }
    // The boxes change only when the vehicle, its trailer or their sizes do: the list is
    // refilled (in place, keeping its room, so no frame allocates) only then.
    std::vector<CameraController::FramedBox>& framed = chase->framed;
    bool same = framed.size() == count;
    for (std::size_t i = 0; same && i < count; ++i) {
        same = framed[i].object.get() == boxes[i].object && framed[i].lo == boxes[i].lo &&
               framed[i].hi == boxes[i].hi;
    }
    if (!same) {
        framed.clear();
        for (std::size_t i = 0; i < count; ++i) {
            framed.push_back({boxes[i].object, boxes[i].lo, boxes[i].hi});
        }
    }
    if (SceneObject* eye = vehicle->find_child("CabEye"); chase->cab_eye.get() != eye) {
        chase->cab_eye = eye;
    }
    // As near as suits the vehicle alone; a trailer then moves it back as far as it needs.
    chase->min_distance = chase_settings(settings.size.z, settings.size.y, 0.0F).distance;
    const ChaseSettings s = chase_settings(settings.size.z, settings.size.y, trailer_length);
    chase->distance = s.distance;
    chase->height = s.height;
    chase->look_height = s.look_height;
}

}  // namespace convoy
