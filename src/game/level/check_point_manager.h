#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AnimationFlags;
class GameController;
class SceneObject;
class SoundManager;

// On the player's vehicle: reacts to the trigger zones it enters and leaves, by tag.
// "checkPoint" pays 200 and reveals the next checkpoint of the "checkPoints" container
// 0.2 s later (the last one wins the level 1.9 s after its entry), "water" fails the
// level, "barrier" opens its gate while the vehicle is inside, and "Finish" entered too
// early writes a warning.
class CheckPointManager final : public Component {
public:
    // The level controller, found at start on the object named "GameController".
    Ref<GameController> gc;
    Ref<SoundManager> sound;
    // The cash text's animation; its flag "isCashAnim" plays the cash animation.
    Ref<AnimationFlags> textAnim;

    void start() override;
    void on_trigger_enter(SceneObject& other) override;
    void on_trigger_exit(SceneObject& other) override;

    // Checkpoints counted so far.
    [[nodiscard]] int counted() const { return checkPoint_counter; }
    // The course length N, known from 0.6 s after start.
    [[nodiscard]] int course_length() const { return total_checkpoints; }

private:
    void testFunction();
    // True once the level controller has ended the level (won or failed): from then on no
    // checkpoint pays and the course cannot complete.
    [[nodiscard]] bool level_over() const;
    void collect(SceneObject& zone);
    void pointChecker();
    void cashAnimationText();
    void gameWin();

    Ref<SceneObject> checkPointParent;
    int total_checkpoints = 0;
    int checkPoint_counter = 0;
    bool countChecker = false;
    // Set once the course check found the course complete: the course ends in one win.
    bool course_complete_ = false;
};

}  // namespace convoy
