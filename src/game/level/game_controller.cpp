/*
 * Controls a level's flow between play, pause, win, fail and leaving the screen. Pausing or ending
 * a level mutes the sound, opens a dialogue, sets the time scale to 0 and then asks for ads; the
 * button handlers lead back to play or on to another screen. Two flags tie the handlers together:
 * level_ended_ lets only the first result count, and objective_waiting_ tells resumeButton whether
 * the clock may run. Control scheme, cash and level number are kept in the preference store, so
 * they carry over a reload.
 */
#include "game/level/game_controller.h"

#include <string>

#include "ads/mediation/ads_manager.h"
#include "game/driving/sound_manager.h"
#include "game/level/rotate_cam.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_text.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

namespace {
constexpr int kMainMenuScreen = 1;

// The ad helpers do nothing when there is no AdsManager instance, so the level flow works the same
// without ads.
void show_interstitial(Ads_Network first, Ads_Network second, AdPlacement placement) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowInterstitial(first, second, true, placement);
    }
}
void show_medium_rect() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    }
}
void hide_medium_rect() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->HideBanner_MediumRect();
    }
}
}  // namespace

const char* fail_reason_text(FailReason reason) {
    switch (reason) {
        case FailReason::kTimeUp:
            return "Time is up";
        case FailReason::kCargoLost:
            return "Cargo lost";
        case FailReason::kInWater:
            return "In the water";
        case FailReason::kUnnamed:
            break;
    }
    return "";
}

const std::string* objective_text_for(const std::vector<VehicleObjective>& objectives,
                                      const SceneObject* vehicle) {
    // Without this test a null vehicle would match the first entry whose own vehicle reference is
    // empty.
    if (vehicle == nullptr) {
        return nullptr;
    }
    for (const VehicleObjective& o : objectives) {
        if (o.vehicle.get() == vehicle) {
            // The result points into the caller's list, so it must not be kept once that list
            // changes or goes away.
            return &o.text;
        }
    }
    return nullptr;
}

void GameController::click() {
    if (SoundManager* s = sound_manager.get()) {
        s->ButtonClickSound();
    }
}

void GameController::awake() {
    // The win, fail and pause dialogues leave the time scale at 0, and nextButton reloads without
    // resetting it, so the new level sets it back here.
    engine().time().set_time_scale(1.0);
}

void GameController::start() {
    PreferenceStore& prefs = engine().prefs();
    controlNo = progress::steer_control(prefs);
    if (controlNo < 0 || controlNo >= static_cast<int>(controlsArray.size())) {
        // As activeControl() does, any other number is the third scheme; the stored value
        // stays as it is.
        engine().log().write("stored control scheme " + std::to_string(controlNo) +
                             " is not 0, 1 or 2; the tilt scheme (2) is used");
        controlNo = 2;
    }
    // Only the chosen scheme is switched on; unlike activeControl(), this does not switch the
    // others off. The range check above keeps the index inside controlsArray.
    set_active(controlsArray[static_cast<std::size_t>(controlNo)], true);
    if (UiText* cash = cashValue.get()) {
        cash->text = std::to_string(prefs.get_int(progress::kCash));
    }
    engine().audio().set_master_volume(1.0F);
}

void GameController::update() {
    // The back key toggles the pause dialogue, but is ignored while the win dialogue is shown.
    if (!engine().input().key_down(Key::kBack)) {
        return;
    }
    if (is_shown(game_win_dialogue)) {
        return;
    }
    if (is_shown(pauseDialogue)) {
        resumeButton();
    } else {
        pauseButtonPress();
    }
}

void GameController::CheckRateUsDialogeActive() {
    if (progress::count_win_for_rate_us(engine().prefs())) {
        set_active(RateUsDialoge, true);
    }
}

void GameController::gameWinMessage() {
    // Win and fail share this flag, so whichever comes first stands. A cargo loss reported after a
    // win changes nothing, and a second win call cannot advance the stored progress again.
    if (level_ended_) {
        return;
    }
    level_ended_ = true;
    PreferenceStore& prefs = engine().prefs();
    DebugLog& log = engine().log();
    if (SoundManager* s = sound_manager.get()) {
        s->muteSound();
    }
    CheckRateUsDialogeActive();
    set_active(game_win_dialogue, true);
    engine().time().set_time_scale(0.0);
    log.write("level no before win " + std::to_string(prefs.get_int(progress::kLevelNo)));
    log.write("unlock no before win " + std::to_string(prefs.get_int(progress::kUnlockLevelNo)));
    // The level and unlock numbers are logged before this call because it updates the stored
    // progress.
    progress::WinProgress next = progress::apply_win(prefs);
    if (next.unlocked) {
        log.write("unlock no after win " + std::to_string(next.unlocklevelno));
    }
    show_interstitial(Ads_Network::Unity, Ads_Network::adcolony, AdPlacement::kWin);
    show_medium_rect();
}

void GameController::gameFailMessage(FailReason reason) {
    if (level_ended_) {
        return;
    }
    level_ended_ = true;
    fail_reason_ = reason;
    if (UiText* t = failReasonText.get()) {
        t->text = fail_reason_text(reason);
    }
    // The unnamed reason gets its own wording here, so that the log line still says something.
    engine().log().write(std::string("level failed: ") +
                         (reason == FailReason::kUnnamed ? "no reason given" : fail_reason_text(reason)));
    if (SoundManager* s = sound_manager.get()) {
        s->muteSound();
    }
    set_active(game_fail_dialogue, true);
    engine().time().set_time_scale(0.0);
    show_interstitial(Ads_Network::Unity, Ads_Network::adcolony, AdPlacement::kFail);
    show_medium_rect();
}

void GameController::pauseButtonPress() {
    click();
    set_active(pauseDialogue, true);
    if (SoundManager* s = sound_manager.get()) {
        s->muteSound();
    }
    engine().time().set_time_scale(0.0);
    show_interstitial(Ads_Network::chartboost, Ads_Network::adcolony, AdPlacement::kPause);
    show_medium_rect();
}

void GameController::resumeButton() {
    set_active(pauseDialogue, false);
    // Sound comes back before click(), because muteSound() left the master volume at 0 and the
    // click would not be heard. The menu and restart buttons keep the same order.
    if (SoundManager* s = sound_manager.get()) {
        s->onSound();
    }
    click();
    // Over the objective dialog the level waits for its OK, as it did before the pause.
    engine().time().set_time_scale(objective_waiting_ ? 0.0 : 1.0);
    hide_medium_rect();
}

void GameController::menuButton() {
    if (SoundManager* s = sound_manager.get()) {
        s->onSound();
    }
    click();
    engine().screens().load(kMainMenuScreen);
    hide_medium_rect();
}

void GameController::restartButton() {
    if (SoundManager* s = sound_manager.get()) {
        s->onSound();
    }
    click();
    engine().time().set_time_scale(1.0);
    engine().screens().reload();
    hide_medium_rect();
}

void GameController::LevelCompleteRestartButton() {
    click();
    engine().time().set_time_scale(1.0);
    // The stored level is changed before the reload, so that the reloaded screen reads the rewound
    // number. The plain restartButton() leaves progress as it is.
    progress::rewind_level_for_replay(engine().prefs());
    engine().screens().reload();
    hide_medium_rect();
}

void GameController::nextButton() {
    click();
    hide_medium_rect();
    // After the last level of the layout there is no level screen to show: the menu.
    if (engine().prefs().get_int(progress::kLevelNo) > last_level) {
        engine().log().write("level " + std::to_string(engine().prefs().get_int(progress::kLevelNo)) +
                             " is past the last level (" + std::to_string(last_level) +
                             "); back to the main menu");
        engine().screens().load(kMainMenuScreen);
        return;
    }
    // The level to play comes from the stored number, not from an argument. With last_level 10, a
    // stored 10 reloads the level screen, while 11 has already gone to the menu above.
    engine().screens().reload();
}

void GameController::activeControl(int cNo) {
    click();
    // The number is stored as given, while the display falls back to the third scheme: 5 is saved
    // as 5 but shows entry 2. start() treats such a stored value the same way.
    engine().prefs().set_int(progress::kSteerControl, cNo);
    std::size_t shown = cNo == 0 ? 0 : (cNo == 1 ? 1 : 2);
    for (std::size_t i = 0; i < controlsArray.size(); ++i) {
        // Each entry is set on or off, so the scheme shown before disappears as the new one
        // appears.
        set_active(controlsArray[i], i == shown);
    }
    controlNo = cNo;
}

void GameController::RateusLikeIt() {
    click();
    set_active(RateUsDialoge, false);
    if (AdsManager* ads = AdsManager::instance()) {
        ads->RateUs();
    }
}

void GameController::RateUsNotNow() {
    click();
    set_active(RateUsDialoge, false);
}

void GameController::okButtonObjectiveDialogue() {
    // Once this is cleared, resumeButton() sets the time scale to 1. While it is set, a pause and
    // resume over the objective dialogue keeps the scale at 0.
    objective_waiting_ = false;
    engine().time().set_time_scale(1.0);
    // An OK before the intro's end ends it now, so that the intro does not freeze the
    // level that the player has started.
    if (auto* intro = engine().find_component<rotateCam>()) {
        intro->hand_over();
    }
    // The level is the player's from here: before it the vehicle takes none of the
    // player's controls (a tilt scheme's own throttle would drive it off in the intro).
    if (SceneObject* vehicle = engine().find_with_tag("Vehicle")) {
        if (auto* body = vehicle->get_component<VehicleBody>()) {
            body->player_controlled = true;
        }
    }
    if (AnimationFlags* canvas = canvasAnimator.get()) {
        // The down flag is cleared before the up flag is set, so the two are not both true in
        // between.
        canvas->set_bool("isObjectiveDown", false);
        canvas->set_bool("isObjectiveUp", true);
    }
}

void GameController::objectiveText() {
    SceneObject* vehicle = engine().find_with_tag("Vehicle");
    if (vehicle == nullptr) {
        return;
    }
    // Entries are matched by object identity, not by name. If no entry belongs to the tagged
    // vehicle, the text already on the dialogue stays.
    if (const std::string* text = objective_text_for(objectives, vehicle)) {
        if (UiText* t = obj_text.get()) {
            t->text = *text;
        }
    }
}

}  // namespace convoy
