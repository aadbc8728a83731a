#pragma once

#include <string>

#include "platform/engine/component.h"

namespace convoy {

// A text element of the user interface.
class UiText final : public Component {
public:
    UiText() = default;
    explicit UiText(std::string initial) : text(std::move(initial)) {}
    std::string text;
};

}  // namespace convoy
