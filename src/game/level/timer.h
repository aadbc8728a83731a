#pragma once

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// The level's countdown in scaled time. A level's minutes value M (from `LevelTime` by
// "levelno") starts the count at M:59, and each minute lasts 58 s, so the limit is
// (M + 1) x 58 s. At the time-out it hides the controls, asks the level controller for
// the fail once and stops, its display left at 00:00.
class Timer final : public Component {
public:
    // Minutes value by level number: the levels' time table, which the layout gives it from
    // the content. A level without an entry has no time limit and offers the way back.
    std::vector<int> LevelTime;
    // Seconds part of the remaining time; set to 59 at start.
    float sec = 0.0F;
    // The object whose text element shows the time.
    Ref<SceneObject> time;
    // The on-screen driving controls, hidden at the time-out.
    Ref<SceneObject> controls;

    void start() override;
    void update() override;

    // Minutes part of the remaining time.
    [[nodiscard]] int minutes() const { return min; }
    // True once the time-out has asked for the fail (or the level had no time limit).
    [[nodiscard]] bool stopped() const { return stopped_; }

private:
    void settime();
    int min = 0;
    bool stopped_ = false;
};

// The seconds value truncated toward zero.
[[nodiscard]] int whole_seconds(float seconds);

// One frame of the countdown: takes `scaled_step` seconds off; at a minute's end the next
// minute starts at 59. True at the time-out (no minute left and the seconds at 0).
bool count_down(int& minutes, float& seconds, float scaled_step);

// The time text: "0", the minutes, ":" (or ":0" below 10 s), the whole seconds.
[[nodiscard]] std::string timer_display(int minutes, float seconds);

}  // namespace convoy
