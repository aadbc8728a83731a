#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/physics_world.h"
#include "support/test_engine.h"

namespace convoy::testing {

// A level screen for the level session's tests: the "GameController" object with its
// controller and hidden win and fail dialogs, plus what each test lays out. Optionally on
// a real physics world (no gravity unless asked for).
struct LevelScene {
    TestEngine t;
    GameController* gc = nullptr;
    SceneObject* win = nullptr;
    SceneObject* fail = nullptr;

    void use_physics(glm::vec3 gravity = glm::vec3(0.0F)) {
        PhysicsWorld::install(t.engine(), PhysicsSettings{1.0 / 60.0, 8, gravity});
    }

    // Builds and loads the screen; `layout` adds the test's objects after the controller.
    void load(const std::function<void(Engine&)>& layout) {
        t.add_screen("level", [this, layout](Engine& e) {
            SceneObject& holder = e.create_object("GameController");
            gc = &holder.add_component<GameController>();
            win = &e.create_object("win");
            win->set_active(false);
            fail = &e.create_object("fail");
            fail->set_active(false);
            gc->game_win_dialogue = win;
            gc->game_fail_dialogue = fail;
            layout(e);
        });
        t->load_screen_now(0);
    }

    [[nodiscard]] bool won() const { return win->active_self(); }
    [[nodiscard]] bool failed() const { return fail->active_self(); }
    // Scaled seconds since the engine started.
    [[nodiscard]] double now() { return t->time().scaled_time(); }
    // Runs frames until `seconds` of scaled time have passed since `since`.
    // Gives up (a test failure) after ten minutes of frames, as while time is frozen.
    void run_until(double since, double seconds) {
        for (int frames = 0; t->time().scaled_time() + 1e-9 < since + seconds; ++frames) {
            if (frames > 36000) {
                ADD_FAILURE() << "scaled time did not reach " << since + seconds;
                return;
            }
            t->run_frame();
        }
    }
};

}  // namespace convoy::testing
