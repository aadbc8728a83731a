/*
 * Starts, holds and fades one looping source from the controls that VehicleBody applied. sounding_
 * records that this component started the loop: play() is called once per blast, the fade runs
 * only after one, and on_disable() stops the source only then.
 */
#include "platform/vehicle/horn_sound.h"

#include <algorithm>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void HornSound::update() {
    AudioSource* s = source.get();
    const auto* body = object().get_component<VehicleBody>();
    if (s == nullptr || body == nullptr) {
        return;
    }
    const DrivingInput& controls = body->controls();
    // Real time, so a blast runs out and fades even while game time stands still.
    const auto dt = static_cast<float>(engine().time().real_delta());
    if (controls.horn_pressed) {
        tap_left_ = shortest_seconds;
    }
    // Tested before the countdown, so a tap sounds for at least one frame even when that frame is
    // longer than shortest_seconds.
    const bool held = controls.horn || tap_left_ > 0.0F;
    tap_left_ = std::max(0.0F, tap_left_ - dt);
    if (held) {
        level_ = volume;
        s->set_volume(level_);
        if (!sounding_) {
            s->loop = true;
            s->play();
            sounding_ = true;
        }
        return;
    }
    if (!sounding_) {
        return;
    }
    // Let go: a quick fall rather than a cut, which would click.
    level_ = release_seconds > 0.0F ? std::max(0.0F, level_ - volume * dt / release_seconds) : 0.0F;
    s->set_volume(level_);
    if (level_ <= 0.0F) {
        s->stop();
        sounding_ = false;
    }
}

void HornSound::on_disable() {
    if (AudioSource* s = source.get(); s != nullptr && sounding_) {
        s->stop();
    }
    sounding_ = false;
    level_ = 0.0F;
    tap_left_ = 0.0F;
}

}  // namespace convoy
