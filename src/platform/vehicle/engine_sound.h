#pragma once

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace convoy {

// How hard an engine works, 0 idling .. 1 flat out, from the vehicle's speed as a share of
// its top speed (either direction) and the pedal that drives it (0..1).
[[nodiscard]] float engine_load(float speed_share, float pedal);

// The running engine of the VehicleBody on the same object: two looping clips, one idling
// and one revving, each on a source of its own, crossfaded by engine_load(): the idling
// clip fades down and the revving one up as the vehicle speeds up or the pedal goes down.
// Both sources start looping when the component is enabled (the vehicle is driven on
// screen) and stop when it is disabled or the vehicle is deactivated. The mix follows the
// engine smoothly on game time, so it holds while the game is paused.
class EngineSound final : public Component {
public:
    Ref<AudioSource> idle_source;
    Ref<AudioSource> revving_source;
    // Volume of the idling clip at idle and of the revving clip flat out.
    float idle_volume = 0.6F;
    float revving_volume = 0.9F;
    // How quickly the mix follows the engine (the share of the gap closed per second).
    float response = 5.0F;

    // The engine load the mix is at now.
    [[nodiscard]] float load() const { return load_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    void apply_mix();

    float load_ = 0.0F;
};

}  // namespace convoy
