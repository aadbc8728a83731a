#pragma once

#include <glm/vec4.hpp>

struct ImDrawList;
struct ImFont;

namespace convoy {

struct UiElement;

// How a UI element is drawn with Dear ImGui: its image as the shape its sprite names
// (ui_look.h: panels, the speedometer's dial and needle, locks, the steering wheel, arrows,
// ad pictures), a button's face in its state, and its text wrapped or fitted inside it. All
// in window pixels (y down).

// What the pointers do to an element this frame.
struct ElementState {
    bool button = false;   // it carries a button
    bool pressed = false;  // a pointer holds its button
    bool hovered = false;  // the mouse is over it
};

// What a text is drawn on: its colour and whether it lies on the 3D scene (an outline).
struct TextLook {
    glm::vec4 colour{1.0F};
    bool outline = true;
    bool fit = false;  // shrink to one line (button labels)
};

// What of an element to draw: a steering wheel's rim stays as it is while its spokes turn,
// so the UI keeps a picture of the rim (and of any other element whole).
enum class ElementParts {
    kAll,
    kStill,   // all but what turns inside the element
    kTurning  // what turns inside it, over the rest (only for an element that turns_within())
};

// Whether something turns inside the element (a steering wheel's spokes) while the rest
// stays as it is.
[[nodiscard]] bool turns_within(const UiElement& e);

// Draws `parts` of an element's image or button face; returns how its text is to be drawn.
TextLook paint_element(ImDrawList& draw, const UiElement& e, const ElementState& state,
                       ElementParts parts = ElementParts::kAll);

// Draws the element's text: each line placed across the element by its text_align, the
// block centred vertically; long lines wrap inside the element unless `look.fit`.
void paint_text(ImDrawList& draw, ImFont& font, const UiElement& e, const TextLook& look);

}  // namespace convoy
