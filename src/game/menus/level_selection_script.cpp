/*
 * Shows which levels are open, stores the player's choice and moves between screens. On arrival,
 * start brings the lock overlays in line with the stored unlock count before an interstitial may
 * be asked for. Choosing and leaving are separate steps: LevelSelect only writes the choice, and
 * selectNextButton or Start then requests the next screen. The remaining handlers serve the lock
 * dialog, the way back and the press effect of the buttons.
 */
#include "game/menus/level_selection_script.h"

#include <algorithm>
#include <string>

#include "ads/mediation/ads_manager.h"
#include "game/driving/sound_manager.h"
#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"

namespace convoy {

void LevelSelectionScript::start() {
    lock_display();
    progress::ensure_level_number(engine().prefs());
    // Asking also uses up the skip, so it holds for this arrival and the next one gets its
    // interstitial again.
    if (!take_skip_arrival_ad(engine())) {
        show_interstitial(Ads_Network::applovin, Ads_Network::adcolony, AdPlacement::kLevelSelection);
    }
}

void LevelSelectionScript::update() {
    if (engine().input().key_down(Key::kBack)) {
        move_screen(engine(), -1);
    }
}

void LevelSelectionScript::lock_display() {
    PreferenceStore& prefs = engine().prefs();
    progress::ensure_unlock_level(prefs);
    int open = prefs.get_int(progress::kUnlockLevelNo);
    engine().log().write("unlock no checking " + std::to_string(open));
    // Only hides: the overlays of slots that are not open keep what the layout gave them.
    for (std::size_t i = 0; i < levelsLock.size() && static_cast<long long>(i) < open; ++i) {
        set_active(levelsLock[i], false);
    }
    // The keyboard and pad focus opens on the highest open slot: the level to play next.
    for (std::size_t i = 0; i < levelsLock.size(); ++i) {
        // The button sits on the overlay's parent; an empty entry or a parent without a button is
        // passed over.
        SceneObject* slot = levelsLock[i] ? levelsLock[i]->parent() : nullptr;
        if (UiButton* button = slot != nullptr ? slot->get_component<UiButton>() : nullptr) {
            // The slot index is zero-based and the count is capped at the number of slots: with 10
            // slots, 4 open marks index 3, 15 open marks index 9, and 0 open marks none. Every
            // other button found is set to false, so at most one slot index matches.
            button->forward = static_cast<long long>(i) + 1 ==
                              std::min<long long>(open, static_cast<long long>(levelsLock.size()));
        }
    }
}

void LevelSelectionScript::LevelSelect(int levelnum) {
    click(sound.get());
    engine().log().write("button pressed " + std::to_string(levelnum));
    progress::choose_level(engine().prefs(), levelnum, isOffroadMode);
}

// Moves one screen on whatever level is stored, unlike Start, whose step is the stored number
// itself.
void LevelSelectionScript::selectNextButton() {
    set_active(loading, true);
    move_screen(engine(), +1);
}

void LevelSelectionScript::Start(SceneObject& obj) {
    int level = engine().prefs().get_int(progress::kLevelNo);
    click(sound.get());
    set_active(loading, true);
    scale_pressed(obj);
    // A stored 2 moves two screens on; move_screen takes care of numbers that lead outside the
    // list.
    move_screen(engine(), level);
}

void LevelSelectionScript::LockClicked() {
    click(sound.get());
    set_active(lockDialog, true);
}

void LevelSelectionScript::LockDialogeOkBtn(SceneObject& obj) {
    click(sound.get());
    scale_pressed(obj);
    set_active(lockDialog, false);
}

void LevelSelectionScript::BackClicked(SceneObject& obj) {
    click(sound.get());
    scale_pressed(obj);
    move_screen(engine(), isOffroadMode ? -2 : -1);
}

void LevelSelectionScript::ButtonReleased(SceneObject& obj) {
    scale_released(obj);
}

void LevelSelectionScript::otherLink(const std::string& link) {
    engine().device().open_link(link);
}

}  // namespace convoy
