#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/render/ui_layout.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

// Where a key or the pad moves the focus: spatially, or along the scene's order (Tab and
// Shift+Tab, round at the ends).
enum class FocusMove { kUp, kDown, kLeft, kRight, kNext, kPrevious };

// A button the focus can land on, as drawn in this frame.
struct FocusTarget {
    Ref<UiButton> button;
    ScreenRect rect;  // the button's drawn rectangle, widened to its focus span
    bool forward = false;
};

// The buttons a player could press now, in scene order: active, enabled and focusable
// buttons that a tap at their centre reaches (so none under a dialog's shade or another
// element that catches presses). The caller leaves them out under a full-screen ad.
[[nodiscard]] std::vector<FocusTarget> focus_targets(const std::vector<UiElement>& elements);

// The keyboard and pad focus over a screen's buttons. Each frame the front end hands it
// the targets of that frame (update()); the focus stays on its button while that one can
// be pressed, goes to a forward button that has just become pressable (a screen or a
// dialog opened), and otherwise to the forward button, or the first one, of the targets.
class FocusNavigator {
public:
    void update(std::vector<FocusTarget> targets);
    // Moves the focus one step; false when there is no target in that direction (the focus
    // stays) or no target at all.
    bool move(FocusMove move);
    // Puts the focus on `button` if it is one of this frame's targets.
    bool focus(const UiButton* button);

    // The focused button (null when no button can be pressed now).
    [[nodiscard]] UiButton* focused() const;
    // Where the focus ring goes; nullopt when nothing is focused.
    [[nodiscard]] std::optional<ScreenRect> focused_rect() const;
    // True while some button can take the focus: the keys and the pad then navigate.
    [[nodiscard]] bool active() const { return !targets_.empty(); }

    // Whether the ring is shown: from the first key or pad navigation until a click or a
    // touch ("focus visible", as browsers have it).
    bool visible = false;

private:
    [[nodiscard]] std::optional<std::size_t> index_of_focused() const;

    std::vector<FocusTarget> targets_;
    Ref<UiButton> focused_;
};

}  // namespace convoy
