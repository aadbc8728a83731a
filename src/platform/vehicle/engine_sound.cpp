/*
 * Turns the speed and pedal of the object's VehicleBody into the mix of two looping sources. Each
 * update() computes a target load and revs with the two free functions, eases load_ and revs_
 * toward them, and has apply_mix() write volumes and pitch. Both sources run from on_enable() to
 * on_disable(), so a change of mix starts or stops no clip.
 */
#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

float engine_load(float speed_share, float pedal) {
    // std::min and std::clamp let a NaN through, and once eased into load_ it would stay there, so
    // it counts as idling.
    if (std::isnan(speed_share) || std::isnan(pedal)) {
        return 0.0F;
    }
    const float moving = std::min(std::abs(speed_share), 1.0F);
    // Full pedal gives 0.35 at a standstill. The weights add up to 1.1, so with full pedal the
    // load reaches 1 from about 87 % of top speed.
    return std::clamp(0.75F * moving + 0.35F * std::clamp(pedal, 0.0F, 1.0F), 0.0F, 1.0F);
}

float engine_revs(float speed_share, float pedal, int gears) {
    if (std::isnan(speed_share) || std::isnan(pedal)) {
        return 0.0F;
    }
    const float moving = std::min(std::abs(speed_share), 1.0F);
    const int count = std::max(gears, 1);
    const float through = moving * static_cast<float>(count);
    // At full speed `through` equals the gear count; the cap keeps the last gear, with in_gear at
    // 1. With 4 gears and a share of 0.6, through is 2.4, gear 2, in_gear 0.4 and geared 0.67.
    const int gear = std::min(static_cast<int>(through), count - 1);
    const float in_gear = through - static_cast<float>(gear);
    // First gear pulls away from idle; the later ones start where the change up drops to.
    const float geared = gear == 0 ? in_gear : 0.45F + 0.55F * in_gear;
    const float blip = 0.5F * std::clamp(pedal, 0.0F, 1.0F);
    return std::clamp(std::max(geared, blip), 0.0F, 1.0F);
}

void EngineSound::on_enable() {
    // Start from idle, not from the mix left when the component was last disabled.
    load_ = 0.0F;
    revs_ = 0.0F;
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
    // In reverse both the speed and the pedal change meaning: the share is taken of reverse_speed
    // and the brake is the driving pedal. The share is then negative, and the two functions use
    // its size.
    const float top = body->reversing() ? body->settings.reverse_speed : body->settings.top_speed;
    const float share = top > 0.0F ? body->forward_speed() / top : 0.0F;
    const DrivingInput& in = body->controls();
    const float pedal = body->reversing() ? in.brake : in.throttle;
    const float target = engine_load(share, pedal);
    // Exponential approach, the same at any frame rate; no change while time stands still.
    const auto dt = static_cast<float>(engine().time().delta());
    const float follow = 1.0F - std::exp(-response * std::max(dt, 0.0F));
    load_ += (target - load_) * follow;
    // The revs drop at a change up faster than the mix moves, as a clutch lets them.
    const float revs = engine_revs(share, pedal, gears);
    // A change up drops the revs from about 1 to 0.45, past the 0.2 threshold, so the step is
    // tripled; the cap at 1 prevents an overshoot.
    revs_ += (revs - revs_) * (revs < revs_ - 0.2F ? std::min(1.0F, follow * 3.0F) : follow);
    apply_mix();
}

void EngineSound::apply_mix() {
    const float pitch = 1.0F + pitch_range * revs_;
    for (AudioSource* source : {idle_source.get(), revving_source.get()}) {
        if (source != nullptr) {
            source->set_pitch(pitch);
        }
    }
    if (AudioSource* idle = idle_source.get()) {
        // At full load the idling clip keeps 30 % of its volume.
        idle->set_volume(idle_volume * (1.0F - 0.7F * load_));
    }
    if (AudioSource* revving = revving_source.get()) {
        revving->set_volume(revving_volume * load_);
    }
}

}  // namespace convoy
