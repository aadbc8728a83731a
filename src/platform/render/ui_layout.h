#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/ref.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

class Engine;
class SceneObject;
class UiButton;

// One UI element to draw: an active object with an enabled UiRect and at least one enabled
// UiText, UiImage or UiButton. Values are copies taken when the list was made; the refs
// resolve to null once their object or button is gone.
struct UiElement {
    Ref<SceneObject> object;
    ScreenRect rect;
    bool has_image = false;
    bool image_catches_presses = true;  // UiImage::catches_presses
    glm::vec4 image_color{1.0F};
    std::string sprite;  // the image's sprite name; the front end draws a look for it
    // The object's world turn about the screen's normal (z), radians, counter-clockwise as
    // seen on the screen (a speedometer needle).
    float angle = 0.0F;
    bool has_text = false;
    std::string text;
    float font_pixels = 0.0F;  // text height in window pixels
    float text_align = 0.5F;   // 0 left, 0.5 centred, 1 right
    Ref<UiButton> button;      // empty unless the object carries an enabled UiButton
};

// The UI elements of the scene for a window of `window_size` pixels, in drawing order
// (scene order: parents before their children, so later elements lie on top). Objects
// with UI components but no UiRect are not drawn.
[[nodiscard]] std::vector<UiElement> collect_ui_elements(const Engine& engine, glm::vec2 window_size);

// The button a click at `point` (window pixels) reaches: the topmost element under the
// point that is a button or an image that catches presses takes the click (texts and
// images that let presses through do not); null when
// that element has no button that can react, or nothing is under the point.
[[nodiscard]] UiButton* button_at(const std::vector<UiElement>& elements, glm::vec2 point);

// Where the first active object named `name` with a UiRect is drawn in a window of
// `window_size` pixels; nullopt when there is none.
[[nodiscard]] std::optional<ScreenRect> ui_rect_of(const Engine& engine, const std::string& name,
                                                   glm::vec2 window_size);

}  // namespace convoy
