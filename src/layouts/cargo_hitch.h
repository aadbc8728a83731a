#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// On the cargo truck: when the truck is activated for a level, it brings its trailer
// (`trailer`, an inactive object of the layout) onto the road behind it and hitches it
// with a breakable joint of `break_force` newtons.
class CargoHitch final : public Component {
public:
    Ref<SceneObject> trailer;
    float break_force = 120000.0F;
    void start() override;
    [[nodiscard]] bool hitched() const { return hitched_; }

private:
    bool hitched_ = false;
};

}  // namespace convoy
