/*
 * Keeps one looping source running while enabled and sets its volume and pitch each frame from the
 * VehicleBody's speed, brakes and wheel contacts. Silence is volume 0, not a stopped clip.
 */
#include "platform/vehicle/tyre_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void TyreSound::on_enable() {
    if (AudioSource* s = source.get()) {
        // Silent until the first update() has worked out a volume.
        s->set_volume(0.0F);
        s->loop = true;
        s->play();
    }
}

void TyreSound::on_disable() {
    if (AudioSource* s = source.get(); s != nullptr && s->is_playing()) {
        s->stop();
    }
}

void TyreSound::update() {
    AudioSource* s = source.get();
    const auto* body = object().get_component<VehicleBody>();
    if (s == nullptr || body == nullptr) {
        return;
    }
    const RaycastWheels* wheels = body->wheels();
    // Three of six wheels down give half the volume; with no wheels the share is 0, which also
    // avoids dividing by zero.
    const float touching =
        wheels != nullptr && !wheels->wheels.empty()
            ? static_cast<float>(wheels->wheels_in_contact()) / static_cast<float>(wheels->wheels.size())
            : 0.0F;
    const float speed = std::abs(body->forward_speed());
    const float rolling = full_speed > 0.0F ? std::min(speed / full_speed, 1.0F) : 0.0F;
    const DrivingInput& in = body->controls();
    // The handbrake counts as a full brake pedal. The drag fades out below 3 m/s, so a vehicle
    // standing on its brakes is silent.
    const float drag = std::max(in.brake, in.handbrake ? 1.0F : 0.0F) * std::min(speed / 3.0F, 1.0F);
    // At half of full_speed, full braking adds 0.5 to 0.5 and so reaches full volume.
    s->set_volume(volume * touching * std::min(1.0F, rolling + 0.5F * drag));
    s->set_pitch(0.7F + 0.6F * rolling);
}

}  // namespace convoy
