#pragma once

#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

class AnimationFlags;
class BoxCollider;
class Engine;
class GameController;
class MainMenuScipt;
class SceneObject;
class TouchDrivingControls;
class UiText;
class UiButton;
class VehicleBody;

// Components that exist only to carry out a layout's own wiring: what the screens'
// layouts decide (when the splash goes, how a gate moves) rather than game rules.

// On the main menu: when the menu opens it plays the menu's animations (allAnim) and, on
// the first visit of the run (MainMenuScipt::is_splash_screen), shows the splash panel for
// `splash_seconds` of scaled time before showSplashScreen hides it. Later visits open
// without the splash.
class MainMenuOpening final : public Component {
public:
    Ref<MainMenuScipt> menu;
    float splash_seconds = 2.0F;
    void start() override;
};

// On a barrier gate: follows the gate's animation flags ("isopen"/"isclose" from the
// checkpoint course). An open gate lifts out of the way and lets vehicles through (its
// solid collider is off); a closed one stands on the road.
class GateAnimator final : public Component {
public:
    // How far an open gate rises, world units.
    float lift = 4.0F;
    void start() override;
    void late_update() override;
    [[nodiscard]] bool open() const { return open_; }

private:
    glm::vec3 closed_position_{0.0F};
    bool open_ = false;
};

// On the level screen: remembers the scaled time at which the screen was built and the
// stored level it plays, so the run can tell which level it played and how much game time
// it has taken.
class LevelClock final : public Component {
public:
    void awake() override;
    // Scaled seconds since the engine started, when the level screen woke.
    [[nodiscard]] double started_at() const { return started_at_; }
    // The level the screen plays: "levelno" when it woke.
    [[nodiscard]] int level() const { return level_; }

private:
    double started_at_ = 0.0;
    int level_ = 0;
};

// On the level screen: reports the level played to analytics through the ad layer, with
// its number ("levelno" as the screen started): level_start when the screen starts, then,
// once the controller has ended the level, level_complete for a win or level_fail for a
// fail (one end per level).
class LevelAnalytics final : public Component {
public:
    Ref<GameController> controller;

    void start() override;
    void update() override;

private:
    int level_ = 0;
    bool ended_ = false;
};

// On the level screen: the win dialog's line of what the level paid, "You earned N cash":
// the stored cash now less the stored cash when the screen started (the checkpoints' pay
// and the win's).
class EarningsText final : public Component {
public:
    Ref<UiText> text;
    void start() override;
    void late_update() override;

private:
    int cash_at_start_ = 0;
};

// On the level screen: the pause dialog's line naming the control scheme in force,
// "Controls: Buttons", "Controls: Wheel" or "Controls: Tilt" (GameController::controlNo).
class ControlSchemeText final : public Component {
public:
    Ref<GameController> controller;
    Ref<UiText> text;
    void late_update() override;
};

// The analytics number of a mode of the mode selection: 1 challenge, 2 free drive.
inline constexpr int kChallengeModeNumber = 1;
inline constexpr int kFreeModeNumber = 2;
// Reports the chosen mode to analytics through the ad layer (mode_num).
void report_mode(int mode_number);

// On the cargo truck: when the truck is activated for a level, it brings its trailer
// (`trailer`, an inactive object of the layout) onto the road behind it and hitches it
// with a breakable joint of `break_force` newtons.
class CargoHitch final : public Component {
public:
    Ref<SceneObject> trailer;
    float break_force = 120000.0F;
    void start() override;
    [[nodiscard]] bool hitched() const { return hitched_; }

private:
    bool hitched_ = false;
};

// On the level screen's canvas: follows the canvas flags that the intro and the level
// controller set, as the canvas animation does on the phone. "isObjectiveDown" slides the
// shown objective panel (with everything placed on it) down from above the screen into its
// place, "isObjectiveUp" slides it back up out of view and then hides it; each slide takes
// `slide_seconds` of real time, so it runs while the intro holds TimeScale at 0. The first
// time the panel is shown the controller fills its text (objectiveText).
class ObjectivePanel final : public Component {
public:
    Ref<AnimationFlags> canvas;
    Ref<SceneObject> panel;
    Ref<GameController> controller;
    float slide_seconds = 0.4F;
    void late_update() override;

    // How far the panel is down: 0 out of view above the screen, 1 in its place.
    [[nodiscard]] float down() const { return down_; }

private:
    void place_panel(SceneObject& shown);

    bool text_filled_ = false;
    float down_ = 0.0F;
    bool was_shown_ = false;
    // The panel's and its children's own places, taken the first time it is shown.
    std::vector<std::pair<Ref<UiRect>, glm::vec2>> places_;
};

// On a driving button of the level screen: holds one of the vehicle package's on-screen
// controls (`touch`) while the UiButton on the same object is held. The press sets it, the
// release clears it, and so does hiding or disabling the button while it is held (a
// scheme switch, the time-out), so that no control sticks.
class TouchControlButton final : public Component {
public:
    enum class Control { kGas, kBrake, kLeft, kRight, kHandbrake };
    Ref<TouchDrivingControls> touch;
    Control control = Control::kGas;

    void awake() override;
    void on_disable() override;

private:
    void hold(bool held);

    bool held_ = false;
};

// The on-screen steering wheel: while the UiButton on the same object is held, where the
// holding pointer is across the wheel steers (TouchDrivingControls::set_steer): the centre
// straight ahead, `full_lock_at` of the way to either edge and beyond full lock. The drawn
// wheel turns with it, up to `max_turn_degrees` each way; let go, it is straight again.
class SteeringWheelControl final : public Component {
public:
    Ref<TouchDrivingControls> touch;
    float full_lock_at = 0.8F;
    float max_turn_degrees = 120.0F;

    // The steering it gives now, -1 full left .. +1 full right.
    [[nodiscard]] float steer() const { return steer_; }

    void update() override;
    void on_disable() override;

private:
    void apply(float steer);

    float steer_ = 0.0F;
};

// Dims the screen behind the level's dialogs: `shade` (a full-screen backdrop placed
// before the dialogs, so that they lie over it) is shown exactly while one of `dialogs` is,
// so that the instruments and driving controls behind a dialog are dimmed and take no
// clicks, and an ad shown with the dialog lies over dimmed controls.
class DialogShade final : public Component {
public:
    std::vector<Ref<SceneObject>> dialogs;
    Ref<SceneObject> shade;
    void late_update() override;
};

// A menu's shade for its dialogs: a hidden backdrop larger than any window ("DialogShade",
// made now, so it is drawn over what was made before it and under what comes after) and
// the DialogShade that shows it, on an object of its own; its dialogs are set by the caller.
DialogShade& add_dialog_shade(Engine& engine);

// On the level screen: when the window loses the focus (the player switched away), the
// level pauses as `pauseButton` does, pressed and released, so the pause dialog, the mute
// and the ad of a pause follow. Nothing happens while the game stands still already (the
// pause, the objective, a win or a fail) or while the button is not shown.
class PauseOnFocusLoss final : public Component {
public:
    Ref<UiButton> pauseButton;
    void update() override;
};

// On each vehicle of the level screen: the level setup puts the vehicle on its start
// point, which lies on the ground; when the vehicle starts it is raised by `lift` world
// units so that its wheels stand on the ground instead of its body sinking into it.
class StandOnGround final : public Component {
public:
    float lift = 0.0F;
    void start() override;
};

// On the driving camera: gives the camera controller the boxes of the vehicle it follows
// (down to the ground under its wheels) and of its hitched trailer to keep in frame, the
// vehicle's "CabEye" for the cab view, and, for a controller without boxes, a distance and
// height that suit the vehicle's size (chase_settings).
class ChaseFraming final : public Component {
public:
    void update() override;
};

// The chase camera's place for a vehicle `length` long and `height` high (world units)
// with `trailer_length` of trailer behind it (0 for none).
struct ChaseSettings {
    float distance = 0.0F;
    float height = 0.0F;
    float look_height = 0.0F;
};
[[nodiscard]] ChaseSettings chase_settings(float length, float height, float trailer_length);

}  // namespace convoy
