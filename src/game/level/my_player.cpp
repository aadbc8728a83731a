/*
 * A flag armed in start() and dropped after the first finish contact lets one win through, even
 * when the zone is entered again.
 */
#include "game/level/my_player.h"

#include "game/level/game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

void MyPlayer::start() {
    isFinishLine = true;
}

void MyPlayer::on_trigger_enter(SceneObject& other) {
    if (!other.compare_tag("Finish") || !isFinishLine) {
        return;
    }
    engine().log().write("game complete");
    if (GameController* c = gc.get()) {
        c->gameWinMessage();
    }
    isFinishLine = false;
}

}  // namespace convoy
