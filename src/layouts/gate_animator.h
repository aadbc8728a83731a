#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

// On a barrier gate: follows the gate's animation flags ("isopen"/"isclose" from the
// checkpoint course). An open gate lifts out of the way and lets vehicles through (its
// solid collider is off); a closed one stands on the road.
class GateAnimator final : public Component {
public:
    // How far an open gate rises, world units.
    float lift = 4.0F;
    void start() override;
    void late_update() override;
    [[nodiscard]] bool open() const { return open_; }

private:
    glm::vec3 closed_position_{0.0F};
    bool open_ = false;
};

}  // namespace convoy
