#pragma once

#include "platform/component.h"
#include "platform/ref.h"

namespace convoy {

class AudioSource;

// The air horn of the VehicleBody on the same object: `source` (with a looping clip) sounds
// from the moment the horn control goes down for as long as it is held (the vehicle's
// applied controls, DrivingInput::horn), and dies away within `release_seconds` of real
// time once it is let go. It stops with the vehicle.
class HornSound final : public Component {
public:
    Ref<AudioSource> source;
    float volume = 1.0F;
    float release_seconds = 0.12F;

    void update() override;
    void on_disable() override;

    // True while the horn sounds (held, or dying away).
    [[nodiscard]] bool sounding() const { return sounding_; }

private:
    bool sounding_ = false;
    float level_ = 0.0F;
};

}  // namespace convoy
