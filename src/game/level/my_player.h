#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class GameController;
class SceneObject;

// On the player's vehicle: wins the level the first time it enters a zone tagged
// "Finish". It does not consult the checkpoint course.
class MyPlayer final : public Component {
public:
    Ref<GameController> gc;

    void start() override;
    void on_trigger_enter(SceneObject& other) override;

private:
    bool isFinishLine = false;
};

}  // namespace convoy
