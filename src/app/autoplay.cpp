#include "app/autoplay.h"

#include "app/replay.h"
#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "game/menus/vehicle_selection_base.h"
#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/computer_driver.h"

namespace convoy {

namespace {

// A screen's components have started and its first frames have run before the autoplay
// acts on it, and it leaves a short pause between presses, as a player's hand would.
constexpr double kSettleSeconds = 0.5;
constexpr double kPressPauseSeconds = 0.25;
// Names whose lookups are kept (the screens' few dialogs and the level slots).
constexpr std::size_t kKeptLookups = 64;

// The first owned of the screen's `count` vehicles; 0 when none is.
int first_owned(const PreferenceStore& prefs, int count) {
    for (int v = 0; v < count; ++v) {
        if (progress::vehicle_owned(prefs, v)) {
            return v;
        }
    }
    return 0;
}

}  // namespace

bool Autoplay::shown(const Engine& engine, std::string_view name) {
    auto it = shown_.find(name);
    if (it == shown_.end() && shown_.size() >= kKeptLookups) {
        return engine.find(std::string(name)) != nullptr;  // names beyond the kept few
    }
    if (it == shown_.end()) {
        it = shown_.try_emplace(std::string(name), SceneObjectLookup::By::kName, std::string(name)).first;
    }
    return it->second.find(engine) != nullptr;
}

bool Autoplay::press(Engine& engine, const std::string& name) {
    last_press_ = engine.time().real_time();
    if (!press_button(engine, name)) {
        engine.log().write("autoplay: no button \"" + name + "\" to press");
        return false;
    }
    return true;
}

void Autoplay::before_frame(Engine& engine) {
    if (finished_) {
        return;
    }
    const double now = engine.time().real_time();
    const int current = engine.screens().current();
    if (current != screen_) {
        screen_ = current;
        screen_since_ = now;
        level_chosen_ = false;
        driving_ = false;
    }
    if (result_) {
        finished_ = now >= ended_at_ + kAutoplayEndSeconds;
        return;
    }
    if (current == screen_index::kLevelScreen) {
        on_level_screen(engine);
    }
    if (result_ || now < screen_since_ + kSettleSeconds || now < last_press_ + kPressPauseSeconds) {
        return;
    }
    // On the level screen there is only the objective's dialog to close, and only while
    // it holds the game frozen: a running level is left to its driver without the looks
    // below.
    if (current == screen_index::kLevelScreen && engine.time().time_scale() != 0.0) {
        return;
    }
    // A player waits while an ad or the loading splash covers the screen.
    if (!visible_overlays(engine.services()).empty() || shown(engine, "LoadingAdSplash")) {
        return;
    }
    PreferenceStore& prefs = engine.prefs();
    switch (current) {
        case screen_index::kStartUp:
            if (shown(engine, "GDPRDialoge")) {
                press(engine, settings_.consent ? "GDPRAgree" : "GDPRDecline");
            }
            break;
        case screen_index::kMainMenu:
            if (!shown(engine, "SplashScreen")) {
                press(engine, "PlayClicked");
            }
            break;
        case screen_index::kModeSelection:
            press(engine, "challengeMode");
            break;
        case screen_index::kLevelSelection:
            if (!level_chosen_) {
                int level = settings_.level.value_or(prefs.get_int(progress::kLevelNo));
                // After the last level has been won the stored level has no slot: the
                // autoplay plays the last one there is again.
                // Counted upwards: a damaged stored level (2147483647) must not be walked down.
                int slots = 0;
                while (shown(engine, "Level" + std::to_string(slots + 1))) {
                    ++slots;
                }
                if (slots > 0 && level > slots) {
                    level = slots;
                }
                level_chosen_ = press(engine, "Level" + std::to_string(level));
            } else {
                press(engine, "selectNextButton");
            }
            break;
        case screen_index::kVehicleSelection: {
            auto* selection = selection_.find(engine);
            const SceneObject* holder = selection != nullptr ? selection->vehicle.get() : nullptr;
            const int count = holder != nullptr ? static_cast<int>(holder->child_count()) : 0;
            int wanted = settings_.vehicle.value_or(prefs.get_int(progress::kVehicle));
            if (!settings_.vehicle && !progress::vehicle_owned(prefs, wanted)) {
                wanted = first_owned(prefs, count);
            }
            if (selection != nullptr && selection->step_index() != wanted) {
                press(engine, "NextVehicle");
            } else {
                press(engine, "Play");
            }
            break;
        }
        case screen_index::kLevelScreen:
            if (shown(engine, "ObjectiveDialogue") && engine.time().time_scale() == 0.0) {
                press(engine, "okButtonObjectiveDialogue");
                driving_ = settings_.mode == AutoplayMode::kDrive;
            }
            break;
        default:
            break;
    }
}

void Autoplay::on_level_screen(Engine& engine) {
    SceneObject* holder = game_controller_.find(engine);
    GameController* gc = holder != nullptr ? holder->get_component<GameController>() : nullptr;
    if (gc == nullptr) {
        return;
    }
    if (gc->level_ended()) {
        result_ = is_shown(gc->game_win_dialogue) ? "win" : "fail";
        ended_at_ = engine.time().real_time();
        return;
    }
    if (!driving_) {
        return;
    }
    if (SceneObject* vehicle = vehicle_.find(engine)) {
        if (auto* driver = vehicle->get_component<ComputerDriver>();
            driver != nullptr && !driver->enabled()) {
            driver->set_enabled(true);
        }
    }
}

}  // namespace convoy
