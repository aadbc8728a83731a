/*
 * Turns a broken joint into a failed level. The visible damage is applied at once, while the fail
 * message is scheduled, so the player sees the fire before the dialogue. The controller found in
 * start() is tested again when the delayed call runs.
 */
#include "game/level/break_joint.h"

#include <string>

#include <fmt/format.h>

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace {
constexpr double kFailDelay = 2.0;

void blacken(Engine& engine, const std::string& tag) {
    SceneObject* body = engine.find_with_tag(tag);
    Renderer* renderer = body != nullptr ? body->get_component<Renderer>() : nullptr;
    if (renderer == nullptr) {
        // A missing body or renderer is only logged, so the other body is still blackened and the
        // failure still scheduled.
        engine.log().write("no object tagged \"" + tag + "\" with a renderer to blacken");
        return;
    }
    renderer->material_color = {0.0F, 0.0F, 0.0F, 1.0F};
}
}  // namespace

void BreakJoint::start() {
    gc = find_game_controller(engine());
}

void BreakJoint::on_joint_break(float force) {
    Engine& e = engine();
    e.log().write("A joint has just been broken!, force: " + fmt::format("{}", force));
    e.log().write("game over message");
    set_active(fir1, true);
    set_active(fire2, true);
    blacken(e, "burnBody");
    blacken(e, "burnBodyAI");
    // The delay must run out before gameFailMessage, because that call sets the time scale to 0.
    invoke("gameFail", kFailDelay, [this] { gameFail(); });
}

void BreakJoint::gameFail() {
    if (GameController* c = gc.get()) {
        c->gameFailMessage(FailReason::kCargoLost);
    }
}

void BreakJoint::restartbutton() {
    engine().screens().reload();
}

}  // namespace convoy
