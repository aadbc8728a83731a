#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"

namespace convoy {

class Engine;
class SoundManager;

// Small builders shared by the screens' layouts: UI placement, buttons bound to the
// operations of a screen's components, and the screen's sound service.
namespace layout {

// A screen position on the 1280x720 reference canvas (see UiRect).
struct Place {
    glm::vec2 anchor{0.5F, 0.5F};
    glm::vec2 position{0.0F};
    glm::vec2 size{240.0F, 64.0F};
    float font_size = 30.0F;
};

// A place anchored at the canvas centre: `x`, `y` from it, `w` by `h`, reference pixels.
[[nodiscard]] Place centred(float x, float y, float w = 240.0F, float h = 64.0F, float font_size = 30.0F);

// Hides `object` (as laid out) and returns it.
SceneObject& hidden(SceneObject& object);

// Places `object` on the canvas; with `text` non-empty it also gets a text element.
SceneObject& place(SceneObject& object, const Place& where, const std::string& text = "");
// A panel: a placed object with a backdrop image.
SceneObject& panel(SceneObject& object, const Place& where, const std::string& sprite = "panel");

// A button on `object` (placed, labelled) whose pressed handler calls `op` of `target`
// with the pressed button. The handler does nothing once `target` is gone.
template <typename C>
UiButton& bind(SceneObject& object, C& target, void (C::*op)(SceneObject&)) {
    auto& button = object.add_component<UiButton>();
    Ref<C> ref(&target);
    button.on_pressed.emplace_back([ref, op](SceneObject& pressed) {
        if (C* c = ref.get()) {
            (c->*op)(pressed);
        }
    });
    return button;
}
// A button calling an operation without arguments.
template <typename C>
UiButton& bind(SceneObject& object, C& target, void (C::*op)()) {
    auto& button = object.add_component<UiButton>();
    Ref<C> ref(&target);
    button.bind_pressed([ref, op] {
        if (C* c = ref.get()) {
            (c->*op)();
        }
    });
    return button;
}
// Adds a released handler calling `op` of `target` with the released button.
template <typename C>
UiButton& bind_released(UiButton& button, C& target, void (C::*op)(SceneObject&)) {
    Ref<C> ref(&target);
    button.on_released.emplace_back([ref, op](SceneObject& pressed) {
        if (C* c = ref.get()) {
            (c->*op)(pressed);
        }
    });
    return button;
}
// Adds a released handler calling an operation without arguments.
template <typename C>
UiButton& bind_released(UiButton& button, C& target, void (C::*op)()) {
    Ref<C> ref(&target);
    button.bind_released([ref, op] {
        if (C* c = ref.get()) {
            (c->*op)();
        }
    });
    return button;
}

// A labelled, placed child of `parent` (or a root object when `parent` is null).
SceneObject& make(Engine& engine, SceneObject* parent, const std::string& name, const Place& where,
                  const std::string& label);

// The screen's sound service on "SoundManager": click, checkpoint and horn clips played
// on the source "rccCam", background music on "BackgroundMusic", and the audio listener on
// "AudioListener" (the level screen puts its listener on the camera instead).
SoundManager& sound_manager(Engine& engine, bool with_listener = true,
                            const std::string& music = "background music march");

}  // namespace layout
}  // namespace convoy
