#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

// One pointer on the window: the mouse's left button, or one finger of a touch device.
struct PointerId {
    bool mouse = true;
    std::int64_t device = 0;  // the touch device (fingers only)
    std::int64_t finger = 0;  // the finger's id on its device (fingers only)

    [[nodiscard]] static PointerId the_mouse() { return PointerId{}; }
    [[nodiscard]] static PointerId touch(std::int64_t device, std::int64_t finger) {
        return PointerId{false, device, finger};
    }
    friend bool operator==(const PointerId&, const PointerId&) = default;
};

// Where `point` lies across `rect` (both in window pixels, y down): x from -1 at the rect's
// left edge to +1 at its right, y from -1 at its top to +1 at its bottom, beyond that
// outside it. (0, 0) on an axis where the rect has no extent.
[[nodiscard]] glm::vec2 hold_point_in(const ScreenRect& rect, glm::vec2 point);

// Which UI button each pointer down on the window holds, so that several pointers (two
// fingers, a finger and the mouse) hold several buttons at once. A pointer holds at most
// one button, from its down to its up; its hold point (UiButton::hold_at) follows it across
// the rect the button was drawn at when the pointer went down.
//
// A button is pressed by the first pointer that goes down on it and released when the last
// pointer holding it goes up: a second finger on a held button presses it no second time
// and keeps it held after the first lets go, and its hold point then follows that finger.
class PointerTracker {
public:
    // Runs a button's press (true) or release (false) handlers. The window passes a guard
    // that logs a handler's exception instead of letting it out.
    using RunHandlers = std::function<void(UiButton& button, bool press)>;

    explicit PointerTracker(RunHandlers run);

    // Pointer `id` went down at `point` (window pixels) on `button`, drawn at `rect`; a null
    // button (nothing that reacts under the pointer) is held by nobody. A pointer that is
    // already down (its up was lost) first lets go of what it held.
    void down(PointerId id, UiButton* button, const ScreenRect& rect, glm::vec2 point);
    // Pointer `id` moved to `point`; nothing for a pointer that holds nothing.
    void move(PointerId id, glm::vec2 point);
    // Pointer `id` went up, wherever it is now; nothing for a pointer that holds nothing.
    void up(PointerId id);
    // Every pointer lets go (the window lost its input), in the order they went down.
    void release_all();

    // True while any pointer holds `button`.
    [[nodiscard]] bool holds(const UiButton& button) const;
    // How many pointers hold a button now.
    [[nodiscard]] std::size_t holding() const { return holds_.size(); }

private:
    struct Hold {
        PointerId id;
        Ref<UiButton> button;
        ScreenRect rect;
        glm::vec2 point{0.0F};
    };

    // The hold that drives `button`'s hold point: the earliest one on it; null when none.
    [[nodiscard]] const Hold* owner_of(const UiButton& button) const;

    RunHandlers run_;
    std::vector<Hold> holds_;  // in the order the pointers went down
};

}  // namespace convoy
