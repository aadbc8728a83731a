/*
 * Flattens the scene's active UI rectangles into a list of elements placed in window pixels, and
 * finds the button under a point. The list keeps the order in which the engine returns the
 * rectangles, and button_at walks it backwards so that what is drawn last is asked first.
 * ui_rect_of places its rectangle through the same helper as the list, so both agree on where an
 * element is.
 */
#include "platform/render/ui_layout.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

// Multiplies the local scales from the object up to its root; rotations play no part. A child at
// 0.5 under a parent at 2.0 comes out at 1.0.
glm::vec2 world_scale_xy(const SceneObject& object) {
    glm::vec2 scale{1.0F};
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        scale *= glm::vec2{o->local_scale().x, o->local_scale().y};
    }
    return scale;
}

template <typename T>
T* enabled_component(const SceneObject& object) {
    T* c = object.get_component<T>();
    return c != nullptr && c->is_active_and_enabled() ? c : nullptr;
}

ScreenRect place(const UiRect& rect, glm::vec2 window_size) {
    return ui_screen_rect(rect.anchor, rect.position, rect.size, window_size, world_scale_xy(rect.object()));
}

}  // namespace

std::vector<UiElement> collect_ui_elements(const Engine& engine, glm::vec2 window_size) {
    std::vector<UiElement> elements;
    const float k = ui_canvas_scale(window_size);
    for (UiRect* rect : engine.find_components<UiRect>()) {
        if (!rect->is_active_and_enabled()) {
            continue;
        }
        SceneObject& object = rect->object();
        auto* image = enabled_component<UiImage>(object);
        auto* text = enabled_component<UiText>(object);
        auto* button = enabled_component<UiButton>(object);
        if (image == nullptr && text == nullptr && button == nullptr) {
            continue;
        }
        UiElement e;
        e.object = &object;
        e.rect = place(*rect, window_size);
        const glm::vec3 up = object.rotation() * glm::vec3{0.0F, 1.0F, 0.0F};
        // Unturned, up is (0, 1) and the angle is atan2(0, 1) = 0; a quarter turn
        // counter-clockwise makes it (-1, 0), and atan2(1, 0) is pi/2.
        e.angle = std::atan2(-up.x, up.y);
        if (image != nullptr) {
            e.has_image = true;
            e.image_catches_presses = image->catches_presses;
            e.image_color = image->color;
            e.sprite = image->sprite;
        }
        if (text != nullptr) {
            e.has_text = true;
            e.text = text->text;
        }
        // Text follows the window's canvas scale only, while the rectangle also takes the object's
        // world scale.
        e.font_pixels = rect->font_size * k;
        e.text_align = rect->text_align;
        if (button != nullptr) {
            e.button = button;
        }
        elements.push_back(std::move(e));
    }
    return elements;
}

UiButton* button_at(const std::vector<UiElement>& elements, glm::vec2 point) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const bool blocks = (it->has_image && it->image_catches_presses) || it->button;
        if (!blocks || !it->rect.contains(point)) {
            continue;
        }
        UiButton* button = it->button.get();
        // The search ends at the first blocking element even when this gives null, so a disabled
        // button or a catching image still shields whatever lies under it.
        return button != nullptr && button->is_active_and_enabled() ? button : nullptr;
    }
    return nullptr;
}

std::optional<ScreenRect> ui_rect_of(const Engine& engine, const std::string& name, glm::vec2 window_size) {
    for (UiRect* rect : engine.find_components<UiRect>()) {
        if (rect->object().name() == name) {
            return place(*rect, window_size);
        }
    }
    return std::nullopt;
}

}  // namespace convoy
