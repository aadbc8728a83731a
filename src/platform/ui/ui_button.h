#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// A pressable button. Handlers receive the pressed button's object (menus scale it to 0.8
// on press and back to 1 on release). Only a button on an active object, with the
// component enabled, reacts.
class UiButton final : public Component {
public:
    using Handler = std::function<void(SceneObject& pressed)>;
    std::vector<Handler> on_pressed;
    std::vector<Handler> on_released;

    // Binds a handler that ignores the pressed object (dialog buttons).
    void bind_pressed(std::function<void()> handler);
    void bind_released(std::function<void()> handler);

    // Runs the pressed handlers; false (and nothing runs) when the button cannot react.
    bool press();
    // Runs the released handlers; false when the button cannot react.
    bool release();

    // True from a press() that ran until the next release(), or until the button is
    // disabled or its object hidden (on-screen controls read it to know they are held).
    [[nodiscard]] bool held() const { return held_; }
    // Where the pointer holding the button is, across the button's own rectangle: x from -1
    // at its left edge to +1 at its right, y from -1 at its top to +1 at its bottom (beyond
    // that when the pointer is dragged outside). The front end sets it with hold_at() on
    // the press and as the pointer moves; (0, 0), the centre, otherwise.
    [[nodiscard]] glm::vec2 hold_point() const { return hold_point_; }
    void hold_at(glm::vec2 point) { hold_point_ = point; }

    // Keyboard and gamepad focus (the front end moves a focus ring over the buttons that
    // can be pressed now; Enter, space or a pad's A press the focused one).
    // False: the focus never lands here (the level's on-screen driving controls).
    bool focusable = true;
    // The focus goes here when this button becomes one that can be pressed (its screen or
    // dialog opens): the screen's or dialog's forward action.
    bool forward = false;
    // Left (-1) and right (+1) while focused step the button's value instead of moving the
    // focus (a slider, a choice); empty: left and right move the focus.
    std::function<void(int delta)> on_step;
    // When set, the ring and the focus moves take the rectangle from this button's own to
    // this object's (a slider's row, from its "-" to its "+"); the object needs a UiRect.
    Ref<SceneObject> focus_span;
    // When set, the focus moves to this object's button after a key or pad pressed this one
    // (a level slot hands it on to the button that goes on).
    Ref<SceneObject> focus_after_press;

    void on_disable() override;

private:
    bool held_ = false;
    glm::vec2 hold_point_{0.0F};
};

}  // namespace convoy
