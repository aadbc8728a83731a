#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// The vehicle package's driving camera, on the camera object: it follows its target
// vehicle. The level setup sets the target; following it is the package's business.
class DrivingCamera final : public Component {
public:
    // The object followed; null before a target is set or once it is destroyed.
    [[nodiscard]] SceneObject* target() const { return target_.get(); }
    // Sets (or clears, with null) the object to follow.
    void set_target(SceneObject* vehicle);

private:
    Ref<SceneObject> target_;
};

}  // namespace convoy
