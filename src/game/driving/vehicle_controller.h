#pragma once

#include "platform/engine/component.h"

namespace convoy {

// Second bridge between on-screen driving buttons and the vehicle: the handlers do
// nothing (the vehicle package drives); Restart steps the stored vehicle through the ring
// 0..4, owned or not, and reloads the level screen.
class VehicleController final : public Component {
public:
    void RacePressed() {}
    void RaceRelease() {}
    void ReversePressed() {}
    void ReverseRelease() {}
    void BreakPressed() {}
    void BreakReleased() {}
    void LeftTurn() {}
    void RightTurn() {}
    void Turnreleased() {}
    void Restart();
};

}  // namespace convoy
