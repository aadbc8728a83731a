/*
 * Runs the level intro: start() looks up the objects and hides the controls, update() orbits the
 * car, and camSwitch() counts down to the objective and the hand-over. hand_over() may be called
 * from outside before camSwitch() reaches it; handed_over_ makes the first call count and tells
 * camSwitch() whether to freeze the game.
 */
#include "game/level/rotate_cam.h"

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/animation_flags.h"
#include "platform/vehicle/camera_controller.h"

namespace convoy {

namespace {
constexpr double kLateStartDelay = 0.06;
constexpr double kObjectiveDelay = 6.5;
constexpr double kHandOverDelay = 1.5;
}  // namespace

void rotateCam::start() {
    Engine& e = engine();
    armyMen = e.find("armyMan");
    targetCar = e.find_with_tag("Vehicle");
    if (!targetCar) {
        e.log().write("rotateCam: no active object tagged \"Vehicle\" to circle");
    }
    invoke("lateStart", kLateStartDelay, [this] { lateStart(); });
    start_sequence(camSwitch());
    // Kept as a reference before hiding, because hand_over() shows the same object again.
    carControls = e.find("controls");
    set_active(carControls, false);
}

// Overwrites whatever the orbit has done so far, so the circling goes on from the start camera's
// pose.
void rotateCam::lateStart() {
    if (SceneObject* start_cam = engine().find_with_tag("startCam")) {
        object().set_position(start_cam->position());
        object().set_rotation(start_cam->rotation());
    }
}

void rotateCam::update() {
    if (SceneObject* car = targetCar.get()) {
        // A frame of 0.02 s turns the camera by 0.02 * 10 = 0.2 degrees about the vertical axis
        // through the car.
        auto degrees = static_cast<float>(engine().time().delta()) * kIntroOrbitDegreesPerSecond;
        object().rotate_around(car->position(), {0.0F, 1.0F, 0.0F}, degrees);
    }
}

TimedSequence rotateCam::camSwitch() {
    co_await wait_seconds(kObjectiveDelay);
    set_active(objectiveDialogue, true);
    if (AnimationFlags* canvas = canvasAnimator.get()) {
        canvas->set_bool("isObjectiveDown", true);
        canvas->set_bool("isObjectiveUp", false);
    }
    co_await wait_seconds(kHandOverDelay);
    // The player may have pressed OK already: the level runs, and it is not frozen again.
    const bool confirmed = handed_over_;
    // This call sets handed_over_, so the flag had to be read first; read afterwards it would be
    // true every time and the freeze would never come.
    hand_over();
    if (confirmed) {
        co_return;
    }
    GameController* gc = find_game_controller(engine());
    if (gc != nullptr) {
        gc->hold_for_objective();
    }
    engine().time().set_time_scale(0.0);
}

void rotateCam::hand_over() {
    if (handed_over_) {
        return;
    }
    handed_over_ = true;
    if (auto* controller = object().get_component<CameraController>()) {
        controller->set_enabled(true);
    } else {
        engine().log().write("rotateCam: no CameraController on \"" + object().name() + "\" to hand over");
    }
    // Disabling only this component stops the orbit; the sequence runs on to its end.
    set_enabled(false);
    set_active(armyMen, false);
    set_active(carControls, true);
}

}  // namespace convoy
