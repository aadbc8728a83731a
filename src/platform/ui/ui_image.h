#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/component.h"

namespace convoy {

// An image element (sprite) of the user interface. Disabling the component hides the image
// alone, leaving the object and its children shown.
class UiImage final : public Component {
public:
    UiImage() = default;
    explicit UiImage(std::string sprite_name) : sprite(std::move(sprite_name)) {}
    std::string sprite;
    glm::vec4 color{1.0F};
    // Whether the image stops a press that lands on it (as a dialog's backdrop must); a
    // badge drawn over a button lets the press through to the button.
    bool catches_presses = true;
};

}  // namespace convoy
