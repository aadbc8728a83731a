/*
 * Builds a level screen by hand for tests of GameController, and a run of screens that puts it at
 * a chosen index. The sound objects come first because the controller is then pointed at them;
 * dialogs, panels, texts and animation flags fill its other fields. The buttons come last, since
 * their handlers need the finished controller to call into.
 */
#include "support/level_controller_fixture.h"

#include <string>

#include "game/driving/sound_manager.h"
#include "game/level/game_controller.h"
#include "platform/engine/audio.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"

namespace convoy::testing {

namespace {
// Switches the object off after creation and returns it, so that a caller can create it and store
// its address in one expression.
SceneObject& hidden(Engine& e, const char* name) {
    SceneObject& o = e.create_object(name);
    o.set_active(false);
    return o;
}
}  // namespace

void build_level_controller_screen(Engine& e) {
    auto& sound_object = e.create_object("SoundManager");
    auto& sound = sound_object.add_component<SoundManager>();
    sound.click_sound = std::make_shared<AudioClip>(AudioClip{"click", 0.1});
    sound.PickSound = std::make_shared<AudioClip>(AudioClip{"pick", 0.3});
    sound.hornSound = std::make_shared<AudioClip>(AudioClip{"horn", 0.5});
    auto& music = e.create_object("Music").add_component<AudioSource>();
    music.clip = std::make_shared<AudioClip>(AudioClip{"music", 60.0});
    music.loop = true;
    sound.Background = &music;
    auto& rcc = e.create_object("rccCam").add_component<AudioSource>();
    rcc.clip = std::make_shared<AudioClip>(AudioClip{"engine", 2.0});
    sound.rccCam = &rcc;
    e.create_object("Camera").add_component<AudioListener>();

    auto& gc = e.create_object("GameController").add_component<GameController>();
    gc.sound_manager = &sound;
    gc.game_win_dialogue = &hidden(e, "WinDialog");
    gc.game_fail_dialogue = &hidden(e, "FailDialog");
    gc.pauseDialogue = &hidden(e, "PauseDialog");
    gc.RateUsDialoge = &hidden(e, "RateUsDialog");
    for (std::size_t i = 0; i < gc.controlsArray.size(); ++i) {
        // The temporary string lives until the whole statement ends, so the pointer from c_str()
        // stays valid during the call.
        gc.controlsArray[i] = &hidden(e, ("Controls" + std::to_string(i)).c_str());
    }
    gc.cashValue = &e.create_object("CashText").add_component<UiText>("cash?");
    gc.obj_text = &e.create_object("ObjectiveText").add_component<UiText>("objective?");
    gc.canvasAnimator = &e.create_object("Canvas").add_component<AnimationFlags>();

    // Each handler copies the Ref and the member pointer, so it can outlive this function. A press
    // after the controller has gone finds null and does nothing.
    Ref<GameController> ref(&gc);
    auto button = [&](const char* name, void (GameController::*op)()) {
        e.create_object(name).add_component<UiButton>().bind_pressed([ref, op] {
            if (GameController* g = ref.get()) {
                (g->*op)();
            }
        });
    };
    button("pauseButtonPress", &GameController::pauseButtonPress);
    button("resumeButton", &GameController::resumeButton);
    button("menuButton", &GameController::menuButton);
    button("restartButton", &GameController::restartButton);
    button("LevelCompleteRestartButton", &GameController::LevelCompleteRestartButton);
    button("nextButton", &GameController::nextButton);
    button("RateusLikeIt", &GameController::RateusLikeIt);
    button("RateUsNotNow", &GameController::RateUsNotNow);
    button("okButtonObjectiveDialogue", &GameController::okButtonObjectiveDialogue);
}

// Adds level_index + 1 screens, so the positions match the indices only if the list was empty.
// With level_index 2 it adds "screen 0", "screen 1" and "level"; a negative index adds nothing.
void add_road_with_level_screen(Engine& engine, int level_index) {
    for (int i = 0; i <= level_index; ++i) {
        if (i == level_index) {
            engine.screens().add("level", build_level_controller_screen);
        } else {
            // The builder captures the name by value because this string ends with the loop pass.
            std::string name = "screen " + std::to_string(i);
            engine.screens().add(name, [name](Engine& e) { e.create_object(name); });
        }
    }
}

}  // namespace convoy::testing
