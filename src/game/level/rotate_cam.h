#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/timed_sequence.h"

namespace convoy {

class AnimationFlags;
class SceneObject;

// The level intro, on the driving camera object: the camera starts at the object tagged
// "startCam" and circles the vehicle at 10 degrees per second; 6.5 s in the objective
// dialog comes down, and 1.5 s later the camera controller and the driving controls are
// handed to the player and the game freezes until the objective's OK. An OK pressed before
// that moment hands over at once (the level controller calls hand_over()) and the freeze
// never comes: time runs on from the OK.
class rotateCam final : public Component {
public:
    // The vehicle to circle: the object tagged "Vehicle", found at start.
    Ref<SceneObject> targetCar;
    // The intro's soldiers: the object named "armyMan", found at start.
    Ref<SceneObject> armyMen;
    Ref<SceneObject> objectiveDialogue;
    // The canvas flags "isObjectiveDown" and "isObjectiveUp" move the objective panel.
    Ref<AnimationFlags> canvasAnimator;
    // The on-screen driving controls: the object named "controls", found at start.
    Ref<SceneObject> carControls;

    void start() override;
    void update() override;

    // Ends the intro: the camera controller and the driving controls go to the player, the
    // orbit stops and the soldiers go. Once only; later calls do nothing.
    void hand_over();
    // True once hand_over() has run.
    [[nodiscard]] bool handed_over() const { return handed_over_; }

private:
    void lateStart();
    TimedSequence camSwitch();
    bool handed_over_ = false;
};

// Degrees the intro camera turns about the vehicle per second of scaled time.
inline constexpr float kIntroOrbitDegreesPerSecond = 10.0F;

}  // namespace convoy
