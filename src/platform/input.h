#pragma once

#include <set>

namespace convoy {

// Keys the engine reads. kBack is the phone's back button, Escape on the desktop;
// kDebugPanel opens the ad layer's debugger (F10 on the desktop).
enum class Key { kBack, kEnter, kSpace, kDebugPanel };

// Keys that went down this frame. Front ends (window, headless script, tests) queue key
// presses; the input step of the next frame makes them visible for that one frame.
class Input {
public:
    // True when `key` went down in the current frame.
    [[nodiscard]] bool key_down(Key key) const { return down_.count(key) != 0; }
    // Queues a press for the next frame's input step.
    void queue_key_down(Key key) { queued_.insert(key); }
    // Frame step: the queued presses become this frame's presses.
    void begin_frame() {
        down_.swap(queued_);
        queued_.clear();
    }

private:
    std::set<Key> down_;
    std::set<Key> queued_;
};

}  // namespace convoy
