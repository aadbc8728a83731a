#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AudioSource;

// The air horn of the VehicleBody on the same object: `source` (with a looping clip) sounds
// from the moment the horn control goes down for as long as it is held (the vehicle's
// applied controls, DrivingInput::horn), at least `shortest_seconds` of real time (a tap,
// let go before a frame saw it held, still gives a short blast), and dies away within
// `release_seconds` once it is let go. It stops with the vehicle.
class HornSound final : public Component {
public:
    Ref<AudioSource> source;
    float volume = 1.0F;
    float release_seconds = 0.12F;
    float shortest_seconds = 0.25F;

    void update() override;
    void on_disable() override;

    // True while the horn sounds (held, or dying away).
    [[nodiscard]] bool sounding() const { return sounding_; }

private:
    bool sounding_ = false;
    float level_ = 0.0F;
    float tap_left_ = 0.0F;  // seconds the last press holds the horn on at the least
};

}  // namespace convoy
