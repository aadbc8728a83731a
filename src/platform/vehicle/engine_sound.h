#pragma once

#include "platform/core/ref.h"
#include "platform/engine/audio.h"
#include "platform/engine/component.h"

namespace convoy {

// How hard an engine works, 0 idling .. 1 flat out, from the vehicle's speed as a share of
// its top speed (either direction) and the pedal that drives it (0..1).
[[nodiscard]] float engine_load(float speed_share, float pedal);

// How fast an engine turns, 0 idling .. 1 at its governor, from the vehicle's speed as a
// share of its top speed (either direction) through a gearbox of `gears` even gears, and
// the pedal (0..1): the revs climb through each gear and fall back at each change up, and
// the pedal revs a standing engine up to half way.
[[nodiscard]] float engine_revs(float speed_share, float pedal, int gears);

// The running engine of the VehicleBody on the same object: two looping clips, one idling
// and one revving, each on a source of its own, crossfaded by engine_load(): the idling
// clip fades down and the revving one up as the vehicle speeds up or the pedal goes down.
// Both play at a pitch that follows the revs (engine_revs()): 1 at idle, 1 + pitch_range
// at the governor, so the engine's note rises through each gear and drops at each change.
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
    int gears = 4;
    float pitch_range = 1.2F;

    // The engine load the mix is at now, and the revs.
    [[nodiscard]] float load() const { return load_; }
    [[nodiscard]] float revs() const { return revs_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    void apply_mix();

    float load_ = 0.0F;
    float revs_ = 0.0F;
};

}  // namespace convoy
