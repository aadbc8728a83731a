#pragma once

#include "platform/engine/component.h"

namespace convoy {

// On each vehicle of the level screen: the level setup puts the vehicle on its start
// point, which lies on the ground; when the vehicle starts it is raised by `lift` world
// units so that its wheels stand on the ground instead of its body sinking into it.
class StandOnGround final : public Component {
public:
    float lift = 0.0F;
    void start() override;
};

}  // namespace convoy
