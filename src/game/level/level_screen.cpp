/*
 * Gives an unplayable level screen two ways out, one through the fail dialog and one straight to
 * the level selection. The controller's state keeps repeated reports quiet.
 */
#include "game/level/level_screen.h"

#include "game/level/game_controller.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

GameController* find_game_controller(const Engine& engine) {
    SceneObject* holder = engine.find("GameController");
    return holder != nullptr ? holder->get_component<GameController>() : nullptr;
}

void offer_way_back(Engine& engine, const std::string& problem) {
    GameController* gc = find_game_controller(engine);
    if (gc != nullptr && gc->level_ended()) {
        return;
    }
    engine.log().write(problem);
    if (gc != nullptr) {
        gc->gameFailMessage();
    }
}

void leave_for_level_selection(Engine& engine, const std::string& problem) {
    GameController* gc = find_game_controller(engine);
    if (gc != nullptr && (gc->level_ended() || gc->leaving())) {
        return;
    }
    engine.log().write(problem);
    // Marked before the load, so a second call stops at the check above. Without a controller
    // nothing is remembered, and each call logs and loads.
    if (gc != nullptr) {
        gc->leave();
    }
    skip_next_arrival_ad(engine);
    engine.screens().load(kLevelSelectionScreen);
}

}  // namespace convoy
