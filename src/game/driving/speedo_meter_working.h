#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class UiImage;
class UiText;

// The speedometer on the player's vehicle: twenty times per second of scaled time it reads
// the speed of the vehicle's rigid body and shows it as a needle angle (clockwise, one
// degree per unit shown) and as a whole number. Frozen while TimeScale is 0.
class SpeedoMeterWorking final : public Component {
public:
    // Only the needle's object's local rotation is changed.
    Ref<UiImage> needleSprite;
    Ref<UiText> sppedText;

    void start() override;

    // The last reading, as computed and as shown.
    [[nodiscard]] float reading() const { return kph; }
    [[nodiscard]] int shown_speed() const { return speed; }

private:
    TimedSequence read_speed();
    float kph = 0.0F;
    int speed = 0;
};

// The dial's reading for a speed in world units per second (the dial's own factor 2.27).
[[nodiscard]] float speedometer_reading(float units_per_second);

}  // namespace convoy
