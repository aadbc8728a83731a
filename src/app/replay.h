#pragma once

#include <string>
#include <vector>

#include "app/app_options.h"

namespace convoy {

class Engine;

// Presses and releases the button on the first active object named `name` whose button
// can react (scene order, persistent objects last). False when there is none.
bool press_button(Engine& engine, const std::string& name);

// The --press and --back events of a run, fired in time order before the frames whose real
// time has reached them. A NAME that no active object carries at its time is logged and
// skipped; so is every event due while a full-screen ad covers the screen (as in the
// window, the ad takes it).
class ReplayScript {
public:
    ReplayScript(std::vector<TimedPress> presses, std::vector<double> backs);
    // Fires every event due by the engine's real time (seconds since the run started).
    void before_frame(Engine& engine);
    [[nodiscard]] bool done() const { return next_ >= events_.size(); }

private:
    struct Event {
        double at = 0.0;
        std::string press;  // empty: the back key
    };
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

}  // namespace convoy
