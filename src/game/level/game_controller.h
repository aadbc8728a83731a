#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AnimationFlags;
class SceneObject;
class SoundManager;
class UiText;

// Why a level failed, as the fail dialog tells it.
enum class FailReason { kUnnamed, kTimeUp, kCargoLost, kInWater };

// The fail dialog's line for `reason`: "Time is up", "Cargo lost", "In the water"; empty
// for kUnnamed.
[[nodiscard]] const char* fail_reason_text(FailReason reason);

// The objective text of one of the screen's vehicles.
struct VehicleObjective {
    Ref<SceneObject> vehicle;
    std::string text;
};

// The one controller of a level screen, on the object named "GameController": win and
// fail with their progress updates, pause and resume, the back key, the dialogs' buttons,
// the control schemes, the cash display and the objective text.
class GameController final : public Component {
public:
    Ref<SceneObject> game_win_dialogue;
    Ref<SceneObject> game_fail_dialogue;
    // The fail dialog's line that names the reason (may be null).
    Ref<UiText> failReasonText;
    Ref<SceneObject> pauseDialogue;
    Ref<SoundManager> sound_manager;
    // The canvas flags "isObjectiveDown" and "isObjectiveUp" move the objective panel.
    Ref<AnimationFlags> canvasAnimator;
    // The control scheme in force: 0, 1 or 2.
    int controlNo = 0;
    std::array<Ref<SceneObject>, 3> controlsArray;
    Ref<UiText> cashValue;
    Ref<SceneObject> RateUsDialoge;
    Ref<UiText> obj_text;
    // The objective text of each vehicle, from the vehicle's content; objectiveText() writes
    // the one of the vehicle tagged "Vehicle" into `obj_text`.
    std::vector<VehicleObjective> objectives;
    // The highest level number the screen's layout holds: after winning it, the next
    // button returns to the main menu instead of loading an empty level.
    int last_level = 9;

    void awake() override;
    void start() override;
    void update() override;

    void gameWinMessage();
    void gameFailMessage() { gameFailMessage(FailReason::kUnnamed); }
    // Fails the level and writes `reason` into `failReasonText`.
    void gameFailMessage(FailReason reason);
    void pauseButtonPress();
    void resumeButton();
    void menuButton();
    void restartButton();
    void LevelCompleteRestartButton();
    void nextButton();
    void activeControl(int cNo);
    void RateusLikeIt();
    void RateUsNotNow();
    void okButtonObjectiveDialogue();
    void objectiveText();

    // True once the level has been won or failed; a second win or fail does nothing.
    [[nodiscard]] bool level_ended() const { return level_ended_; }
    // Why the level failed; kUnnamed before a fail (and after a win).
    [[nodiscard]] FailReason fail_reason() const { return fail_reason_; }
    // The intro froze the game for the objective's OK: until the OK, resuming from the pause
    // dialog keeps the time frozen.
    void hold_for_objective() { objective_waiting_ = true; }
    // The screen is on its way to another without playing its level (a stored level that
    // it cannot play, see leave_for_level_selection): analytics report nothing.
    void leave() { leaving_ = true; }
    [[nodiscard]] bool leaving() const { return leaving_; }
    [[nodiscard]] bool objective_waiting() const { return objective_waiting_; }

private:
    void CheckRateUsDialogeActive();
    void click();
    bool level_ended_ = false;
    bool objective_waiting_ = false;
    bool leaving_ = false;
    FailReason fail_reason_ = FailReason::kUnnamed;
};

// The objective text of `vehicle` among `objectives`; null when it has none.
[[nodiscard]] const std::string* objective_text_for(const std::vector<VehicleObjective>& objectives,
                                                    const SceneObject* vehicle);

}  // namespace convoy
