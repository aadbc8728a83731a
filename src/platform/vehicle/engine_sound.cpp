#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

float engine_load(float speed_share, float pedal) {
    if (std::isnan(speed_share) || std::isnan(pedal)) {
        return 0.0F;
    }
    const float moving = std::min(std::abs(speed_share), 1.0F);
    return std::clamp(0.75F * moving + 0.35F * std::clamp(pedal, 0.0F, 1.0F), 0.0F, 1.0F);
}

void EngineSound::on_enable() {
    load_ = 0.0F;
    apply_mix();
    for (AudioSource* source : {idle_source.get(), revving_source.get()}) {
        if (source != nullptr) {
            source->loop = true;
            source->play();
        }
    }
}

void EngineSound::on_disable() {
    for (AudioSource* source : {idle_source.get(), revving_source.get()}) {
        if (source != nullptr && source->is_playing()) {
            source->stop();
        }
    }
}

void EngineSound::update() {
    const auto* body = object().get_component<VehicleBody>();
    if (body == nullptr) {
        return;
    }
    const float top = body->reversing() ? body->settings.reverse_speed : body->settings.top_speed;
    const float share = top > 0.0F ? body->forward_speed() / top : 0.0F;
    const DrivingInput& in = body->controls();
    const float target = engine_load(share, body->reversing() ? in.brake : in.throttle);
    // Exponential approach, the same at any frame rate; no change while time stands still.
    const auto dt = static_cast<float>(engine().time().delta());
    load_ += (target - load_) * (1.0F - std::exp(-response * std::max(dt, 0.0F)));
    apply_mix();
}

void EngineSound::apply_mix() {
    if (AudioSource* idle = idle_source.get()) {
        idle->set_volume(idle_volume * (1.0F - 0.7F * load_));
    }
    if (AudioSource* revving = revving_source.get()) {
        revving->set_volume(revving_volume * load_);
    }
}

}  // namespace convoy
