#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_lookup.h"

namespace convoy {

class TouchDrivingControls;

// The on-screen steering wheel: while the UiButton on the same object is held, where the
// holding pointer is across the wheel steers (TouchDrivingControls::set_steer): the centre
// straight ahead, `full_lock_at` of the way to either edge and beyond full lock. The drawn
// wheel turns with it, up to `max_turn_degrees` each way. While it is not held, the drawn
// wheel shows the steering the player's vehicle (the active object tagged "Vehicle") was
// driven with in its last frame, from whatever gave it (keys, a pad, tilt), and gives none.
class SteeringWheelControl final : public Component {
public:
    Ref<TouchDrivingControls> touch;
    float full_lock_at = 0.8F;
    float max_turn_degrees = 120.0F;

    // The steering it gives now, -1 full left .. +1 full right.
    [[nodiscard]] float steer() const { return steer_; }
    // The steering the drawn wheel shows now, -1 .. +1.
    [[nodiscard]] float shown_steer() const { return shown_; }

    void update() override;
    void on_disable() override;

private:
    void apply(float steer, float shown);

    float steer_ = 0.0F;
    float shown_ = 0.0F;
    SceneObjectLookup vehicle_{SceneObjectLookup::By::kTag, "Vehicle"};
};

}  // namespace convoy
