#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/component.h"

namespace convoy {

// Draws the object's mesh with one material colour (RGBA, 0..1).
class Renderer final : public Component {
public:
    Renderer() = default;
    explicit Renderer(std::string mesh_name, glm::vec4 colour = glm::vec4{1.0F})
        : mesh(std::move(mesh_name)), material_color(colour) {}
    std::string mesh;
    glm::vec4 material_color{1.0F};
};

}  // namespace convoy
