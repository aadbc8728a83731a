/*
 * Reads both values on waking, so later changes to the stored level don't alter them.
 */
#include "layouts/level_clock.h"

#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"

namespace convoy {

void LevelClock::awake() {
    started_at_ = engine().time().scaled_time();
    level_ = engine().prefs().get_int(progress::kLevelNo);
}

}  // namespace convoy
