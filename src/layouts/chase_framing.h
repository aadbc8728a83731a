#pragma once

#include "platform/engine/component.h"

namespace convoy {

// On the driving camera: gives the camera controller the boxes of the vehicle it follows
// (down to the ground under its wheels) and of its hitched trailer to keep in frame, the
// vehicle's "CabEye" for the cab view, and, for a controller without boxes, a distance and
// height that suit the vehicle's size (chase_settings).
class ChaseFraming final : public Component {
public:
    void update() override;
};

// The chase camera's place for a vehicle `length` long and `height` high (world units)
// with `trailer_length` of trailer behind it (0 for none).
struct ChaseSettings {
    float distance = 0.0F;
    float height = 0.0F;
    float look_height = 0.0F;
};
[[nodiscard]] ChaseSettings chase_settings(float length, float height, float trailer_length);

}  // namespace convoy
