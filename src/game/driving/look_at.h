#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// The checkpoint pointer: 0.5 s after start it takes the course container "checkPoints"
// as its target, and every frame it turns its object's forward axis towards the
// container's first child, the next checkpoint. With no child left it keeps its rotation.
class LookAt final : public Component {
public:
    Ref<SceneObject> target;

    void start() override;
    void update() override;

private:
    void findCheckPoints();
};

}  // namespace convoy
