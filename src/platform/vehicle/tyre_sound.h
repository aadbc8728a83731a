#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AudioSource;

// The tyres of the VehicleBody on the same object on the ground under them: `source` (a
// looping gravel clip) runs while the component is enabled, as loud as the vehicle is fast
// (full at `full_speed` m/s) and as many of its wheels touch the ground, louder still while
// the brakes or the handbrake drag the wheels, and higher pitched as it goes faster.
class TyreSound final : public Component {
public:
    Ref<AudioSource> source;
    float volume = 0.55F;
    float full_speed = 15.0F;

    void on_enable() override;
    void on_disable() override;
    void update() override;
};

}  // namespace convoy
