/*
 * Counts a level's time down and turns its expiry into one request for the fail. The stored level
 * number picks the minutes at start; after that, update passes the frame's scaled delta through
 * count_down and writes the result to the text element. Once `stopped_` is set, by a level without
 * an entry or by the time-out, update does nothing more.
 */
#include "game/level/timer.h"

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"

namespace convoy {

int whole_seconds(float seconds) {
    return static_cast<int>(seconds);
}

bool count_down(int& minutes, float& seconds, float scaled_step) {
    seconds -= scaled_step;
    bool timed_out = minutes == 0 && whole_seconds(seconds) == 0;
    // A minute ends when the seconds drop below 1, not at 0: with 1 minute and 1.01 s left, a step
    // of 0.02 gives 0.99, which truncates to 0, so the count goes on at 0 minutes and 59 s.
    if (whole_seconds(seconds) == 0 && minutes >= 1) {
        minutes -= 1;
        seconds = 59.0F;
    }
    return timed_out;
}

std::string timer_display(int minutes, float seconds) {
    int whole = whole_seconds(seconds);
    // The fraction is dropped, not rounded: 2 minutes and 7.9 s read "02:07".
    return "0" + std::to_string(minutes) + (whole > 9 ? ":" : ":0") + std::to_string(whole);
}

void Timer::start() {
    settime();
}

void Timer::settime() {
    int level = engine().prefs().get_int(progress::kLevelNo);
    sec = 59.0F;
    if (level < 0 || level >= static_cast<int>(LevelTime.size())) {
        // Otherwise update would count down from 0 minutes and 59 s and fail a level that has no
        // limit.
        stopped_ = true;
        leave_for_level_selection(engine(), "stored level " + std::to_string(level) +
                                                " has no entry in the level time table (0 to " +
                                                std::to_string(static_cast<int>(LevelTime.size()) - 1) +
                                                "); back to the level selection");
        return;
    }
    min = LevelTime[static_cast<std::size_t>(level)];
}

void Timer::update() {
    if (stopped_) {
        return;
    }
    bool timed_out = count_down(min, sec, static_cast<float>(engine().time().delta()));
    if (timed_out) {
        // Scaled time stands still after the fail, so the time-out would hold on every
        // later frame: the timer stops here and asks for the fail only once.
        stopped_ = true;
        set_active(controls, false);
        if (GameController* gc = find_game_controller(engine())) {
            gc->gameFailMessage(FailReason::kTimeUp);
        }
    }
    // Still reached on the frame of the time-out, so the final zero is written before later frames
    // return early.
    if (SceneObject* shown = time.get()) {
        if (auto* text = shown->get_component<UiText>()) {
            text->text = timer_display(min, sec);
        }
    }
}

}  // namespace convoy
