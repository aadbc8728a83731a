#pragma once

#include <functional>
#include <vector>

#include "platform/component.h"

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
};

}  // namespace convoy
