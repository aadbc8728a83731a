#include "game/level/check_point_manager.h"

#include <string>

#include "game/driving/sound_manager.h"
#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {
constexpr double kFindCourseDelay = 0.6;
constexpr double kCheckDelay = 0.2;
constexpr double kCashAnimationDelay = 0.3;
constexpr double kWinDelay = 1.7;

void set_gate(SceneObject& zone, bool open) {
    SceneObject* gate = zone.child(0);
    AnimationFlags* flags = gate != nullptr ? gate->get_component<AnimationFlags>() : nullptr;
    if (flags == nullptr) {
        return;
    }
    // The flag being cleared goes first, as the gate's animation expects.
    flags->set_bool(open ? "isclose" : "isopen", false);
    flags->set_bool(open ? "isopen" : "isclose", true);
}
}  // namespace

void CheckPointManager::start() {
    invoke("testFunction", kFindCourseDelay, [this] { testFunction(); });
    checkPoint_counter = 0;
    gc = find_game_controller(engine());
    if (!gc) {
        engine().log().write("CheckPointManager: no GameController on an object named \"GameController\"");
    }
}

void CheckPointManager::testFunction() {
    // Counted once: a checkpoint entered before the scheduled count has counted the course
    // already, with its zone still among the children.
    if (checkPointParent) {
        return;
    }
    checkPointParent = engine().find("checkPoints");
    if (SceneObject* parent = checkPointParent.get()) {
        total_checkpoints = static_cast<int>(parent->child_count());
    } else {
        engine().log().write(
            "no active object named \"checkPoints\"; the checkpoint course has no checkpoints");
    }
}

void CheckPointManager::on_trigger_enter(SceneObject& other) {
    // A zone is collected once: a second entry in the same instant (another collider of
    // the vehicle) finds it already on its way out.
    if (other.compare_tag("checkPoint") && !other.destroy_requested() && !level_over()) {
        collect(other);
    }
    if (other.compare_tag("Finish") && checkPoint_counter < total_checkpoints - 1) {
        engine().log().write("clear all check points first");
    }
    if (other.compare_tag("water")) {
        engine().log().write("game fail");
        if (auto* body = object().get_component<RigidBody>()) {
            body->set_kinematic(true);
        }
        if (GameController* c = gc.get()) {
            c->gameFailMessage(FailReason::kInWater);
        }
    }
    if (other.compare_tag("barrier")) {
        set_gate(other, true);
    }
}

void CheckPointManager::on_trigger_exit(SceneObject& other) {
    if (other.compare_tag("barrier")) {
        set_gate(other, false);
    }
}

bool CheckPointManager::level_over() const {
    const GameController* c = gc.get();
    return c != nullptr && c->level_ended();
}

void CheckPointManager::collect(SceneObject& zone) {
    Engine& e = engine();
    // Before the scheduled count (the first 0.6 s) the course is counted now, while the
    // collected zone is still one of its children; a length of 0 would complete it at once.
    testFunction();
    if (SoundManager* s = sound.get()) {
        s->CheckPointPickSound();
    }
    if (AnimationFlags* anim = textAnim.get()) {
        anim->set_bool("isCashAnim", true);
    }
    zone.destroy();
    e.log().write("counter = " + std::to_string(checkPoint_counter));
    countChecker = true;
    invoke("pointChecker", kCheckDelay, [this] { pointChecker(); });
    int cash = progress::add_cash(e.prefs(), progress::kCheckpointPay);
    if (GameController* c = gc.get()) {
        if (UiText* text = c->cashValue.get()) {
            text->text = std::to_string(cash);
        }
    }
    invoke("cashAnimationText", kCashAnimationDelay, [this] { cashAnimationText(); });
    e.device().vibrate();
}

void CheckPointManager::pointChecker() {
    // A won or failed level is over: its course neither reveals nor completes any more.
    if (course_complete_ || level_over()) {
        return;
    }
    DebugLog& log = engine().log();
    if (checkPoint_counter < total_checkpoints - 1) {
        if (SceneObject* parent = checkPointParent.get()) {
            if (SceneObject* next = parent->child(0)) {
                next->set_active(true);
            }
        }
        if (countChecker) {
            ++checkPoint_counter;
            countChecker = false;
        }
        log.write("spawaning");
    } else {
        log.write("not spawning");
        log.write("game complete");
        course_complete_ = true;
        invoke("gameWin", kWinDelay, [this] { gameWin(); });
    }
}

void CheckPointManager::cashAnimationText() {
    if (AnimationFlags* anim = textAnim.get()) {
        anim->set_bool("isCashAnim", false);
    }
}

void CheckPointManager::gameWin() {
    if (GameController* c = gc.get()) {
        c->gameWinMessage();
    }
}

}  // namespace convoy
