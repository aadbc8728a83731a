#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_options.h"
#include "game/menus/vehicle_selection_base.h"
#include "platform/engine/scene_lookup.h"

namespace convoy {

class Engine;

struct AutoplaySettings {
    AutoplayMode mode = AutoplayMode::kDrive;
    bool consent = true;
    std::optional<int> level;    // the level slot to pick; empty: the stored "levelno"
    std::optional<int> vehicle;  // the vehicle to pick; empty: the stored one if owned, else the first owned
};

// Plays the challenge road as a player would, through the screens' own buttons: the
// consent answer, the main menu's play, the challenge mode, the level slot, the vehicle
// (stepping the selection until it shows the one wanted), the objective's OK; then it
// drives the level with the vehicle's computer driver (drive) or leaves it standing
// (idle). It does nothing while a full-screen ad or the loading splash covers the screen,
// and it is finished 3 s of real time after the level was won or failed.
class Autoplay {
public:
    explicit Autoplay(AutoplaySettings settings) : settings_(settings) {}
    // Looks at the screen and presses at most one button; call before each frame.
    void before_frame(Engine& engine);
    [[nodiscard]] bool finished() const { return finished_; }
    // "win" or "fail" once the level has ended.
    [[nodiscard]] const std::optional<std::string>& result() const { return result_; }

private:
    // True (and the press logged when it found nothing) when a button was pressed.
    bool press(Engine& engine, const std::string& name);
    void on_level_screen(Engine& engine);
    // Whether an active object has the name (Engine::find), through a kept lookup.
    [[nodiscard]] bool shown(const Engine& engine, std::string_view name);

    AutoplaySettings settings_;
    int screen_ = -1;
    double screen_since_ = 0.0;
    double last_press_ = -1.0;
    bool level_chosen_ = false;
    bool driving_ = false;
    std::optional<std::string> result_;
    double ended_at_ = 0.0;
    bool finished_ = false;
    // What it looks for every frame, found once per change of the scene.
    std::map<std::string, SceneObjectLookup, std::less<>> shown_;
    SceneObjectLookup vehicle_{SceneObjectLookup::By::kTag, "Vehicle"};
    SceneObjectLookup game_controller_{SceneObjectLookup::By::kName, "GameController"};
    ComponentLookup<VehicleSelectionBase> selection_;
};

// Real seconds the autoplay lets pass between the end of the level and the end of the run.
inline constexpr double kAutoplayEndSeconds = 3.0;

}  // namespace convoy
