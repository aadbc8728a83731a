#pragma once

#include "platform/engine/component.h"

namespace convoy {

// Marks the object the scene is seen from. The front end renders from the first camera, in
// scene order, that is enabled on an active object; the view looks along the object's +Z
// axis (forward()) with its +Y axis up. Only the world position and rotation count, not
// the scale.
class Camera final : public Component {
public:
    // Vertical field of view in degrees (clamped to 1..170 when drawn).
    float field_of_view = 60.0F;
    // Nearest and farthest distances drawn, in world units (metres).
    float near_clip = 0.3F;
    float far_clip = 1000.0F;
};

}  // namespace convoy
