#pragma once

#include <set>
#include <string>
#include <vector>

namespace convoy {

// Keys the engine reads. kBack is the phone's back button, Escape on the desktop (or the key
// the player bound to it); kDebugPanel opens the ad layer's debugger (F10 on the desktop);
// kRecover puts a vehicle that is stuck back on the road (R or a pad's Y, as bound).
// kEnter and kSpace come only while no button takes the keyboard focus: otherwise Enter and
// space press the focused button (the window's focus) and are used up.
enum class Key { kBack, kEnter, kSpace, kDebugPanel, kRecover };

// Keys that went down this frame. Front ends (window, headless script, tests) queue key
// presses; the input step of the next frame makes them visible for that one frame.
class Input {
public:
    // True when `key` went down in the current frame.
    [[nodiscard]] bool key_down(Key key) const { return down_.count(key) != 0; }
    // Queues a press for the next frame's input step.
    void queue_key_down(Key key) { queued_.insert(key); }
    // Takes `key`'s press of this frame, so that components updated after this one no longer
    // see it (a panel over a screen answers the back key alone); false when it was not down.
    bool take_key_down(Key key) { return down_.erase(key) != 0; }

    // Every keyboard key that went down this frame, by the front end's name for it ("W",
    // "Escape", "Left Shift"), in the order pressed: what the settings screen binds.
    [[nodiscard]] const std::vector<std::string>& named_keys_down() const { return named_down_; }
    void queue_named_key(std::string name) { named_queued_.push_back(std::move(name)); }

    // Every gamepad button that went down this frame, by the front end's name for it ("a",
    // "b", "leftshoulder", "dpup"), in the order pressed: what the settings screen binds.
    [[nodiscard]] const std::vector<std::string>& named_pad_buttons_down() const { return pad_down_; }
    void queue_named_pad_button(std::string name) { pad_queued_.push_back(std::move(name)); }

    // A component that wants every key and pad button as it is (the settings screen waiting
    // for one to bind) claims them in each frame's update; until a frame in which nobody
    // claims them, the front end moves no focus and presses no button with them.
    void claim_keys() { keys_claimed_ = true; }
    // True when a component claimed the keys in the frame that ran last.
    [[nodiscard]] bool keys_claimed() const { return keys_claimed_; }

    // True in the frame after the window lost the keyboard focus (the player switched away).
    [[nodiscard]] bool focus_lost() const { return focus_lost_; }
    void queue_focus_lost() { focus_lost_queued_ = true; }

    // Whether the player can see the game: the window has the focus and is not hidden or
    // minimised (a page: the tab is visible). Always true without a window. The front end
    // sets both halves as its window events arrive.
    [[nodiscard]] bool foreground() const { return focused_ && visible_; }
    void set_focused(bool focused) { focused_ = focused; }
    void set_visible(bool visible) { visible_ = visible; }

    // Frame step: the queued presses become this frame's presses.
    void begin_frame() {
        down_.swap(queued_);
        queued_.clear();
        focus_lost_ = focus_lost_queued_;
        focus_lost_queued_ = false;
        named_down_.swap(named_queued_);
        named_queued_.clear();
        pad_down_.swap(pad_queued_);
        pad_queued_.clear();
        keys_claimed_ = false;
    }

private:
    std::set<Key> down_;
    std::set<Key> queued_;
    std::vector<std::string> named_down_;
    std::vector<std::string> named_queued_;
    std::vector<std::string> pad_down_;
    std::vector<std::string> pad_queued_;
    bool keys_claimed_ = false;
    bool focus_lost_ = false;
    bool focus_lost_queued_ = false;
    bool focused_ = true;
    bool visible_ = true;
};

}  // namespace convoy
