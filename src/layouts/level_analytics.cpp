#include "layouts/level_analytics.h"

#include "ads/mediation/ads_manager.h"
#include "game/level/game_controller.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

void LevelAnalytics::start() {
    level_ = engine().prefs().get_int(progress::kLevelNo);
}

void LevelAnalytics::update() {
    const GameController* gc = controller.get();
    // Reported at the first frame, after every component of the screen has started: a
    // stored level that the screen cannot play has by then sent it elsewhere.
    if (!started_) {
        started_ = true;
        leaving_ = gc != nullptr && gc->leaving();
        if (AdsManager* ads = AdsManager::instance(); ads != nullptr && !leaving_) {
            ads->UnityAnalytics_levelStart(level_);
        }
    }
    if (leaving_) {
        return;
    }
    if (ended_ || gc == nullptr || !gc->level_ended()) {
        return;
    }
    ended_ = true;
    if (AdsManager* ads = AdsManager::instance()) {
        if (is_shown(gc->game_win_dialogue)) {
            ads->UnityAnalytics_levelComplete(level_);
        } else {
            ads->UnityAnalytics_levelFail(level_);
        }
    }
}

void report_mode(int mode_number) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->UnityAnalytics_ModeSelect(mode_number);
    }
}

}  // namespace convoy
