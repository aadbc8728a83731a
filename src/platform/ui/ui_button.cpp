/*
 * Runs a button's press and release handlers in the order they were added, and tracks whether it
 * is held and where.
 */
#include "platform/ui/ui_button.h"

#include <utility>

#include "platform/engine/scene_object.h"

namespace convoy {

void UiButton::bind_pressed(std::function<void()> handler) {
    on_pressed.emplace_back([h = std::move(handler)](SceneObject&) { h(); });
}

void UiButton::bind_released(std::function<void()> handler) {
    on_released.emplace_back([h = std::move(handler)](SceneObject&) { h(); });
}

bool UiButton::press() {
    if (!is_active_and_enabled()) {
        return false;
    }
    // Set before the handlers run, so one that disables the button ends with held_ false.
    held_ = true;
    // A handler may load a screen or destroy this button; a copy keeps the loop safe.
    auto handlers = on_pressed;
    for (auto& h : handlers) {
        h(object());
    }
    return true;
}

bool UiButton::release() {
    // Cleared before the check, so a button that can no longer react still lets go.
    held_ = false;
    hold_point_ = glm::vec2{0.0F};
    if (!is_active_and_enabled()) {
        return false;
    }
    auto handlers = on_released;
    for (auto& h : handlers) {
        h(object());
    }
    return true;
}

void UiButton::on_disable() {
    held_ = false;
    hold_point_ = glm::vec2{0.0F};
}

}  // namespace convoy
