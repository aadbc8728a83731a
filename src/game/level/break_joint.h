#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class GameController;
class SceneObject;

// On the object that holds the cargo's breakable joint: when the joint breaks, shows the
// fire, blackens the bodies tagged "burnBody" and "burnBodyAI" and fails the level 2 s
// (scaled) later.
class BreakJoint final : public Component {
public:
    // The level controller, found at start on the object named "GameController".
    Ref<GameController> gc;
    Ref<SceneObject> fir1;
    Ref<SceneObject> fire2;

    void start() override;
    void on_joint_break(float force) override;
    // Reloads the current screen.
    void restartbutton();

private:
    void gameFail();
};

}  // namespace convoy
