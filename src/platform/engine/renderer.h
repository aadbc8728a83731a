#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/component.h"

namespace convoy {

// Draws the object's mesh with one material colour (RGBA, 0..1; alpha below 1 blends).
// Meshes are simple shaded primitives of one unit, shaped by the object's world transform
// (position, rotation, scale), with the object's +Y up and +Z forward:
//   "box"       cube of side 1, centred on the object
//   "cylinder"  radius 0.5, height 1 along Y, centred
//   "wheel"     radius 0.5, width 1 along X (the axle), centred, with a lighter hub
//   "plane"     1 x 1 on XZ at y 0, facing up, with a faint 1 m grid (ground)
//   "road"      like "plane", darker, with dashed centre and edge lines along Z
//   "water"     like "plane", with moving ripples and a glint
//   "sphere"    diameter 1, centred
//   "cone"      radius 0.5 at y -0.5 to a point at y 0.5
//   "lamp"      a glowing box (lamps, lit windows), like "box" otherwise
//   "beacon"    a column of light: "cylinder" glowing, seen through
//   "glow"      a ball of light: "sphere" glowing, added onto what lies behind it
//   "puff"      a soft, coarse ball (smoke, dust), lit only a little
//   "gate"      a glowing arch inside the unit cube: two posts, a top bar and a translucent
//               panel between them, standing on y -0.5, open along Z
//   "fire"      flickering glowing flames within the unit cube, standing on y -0.5
// "gate", "fire", "lamp", "beacon" and "glow" glow (they are not darkened by the light). An unknown or empty
// name draws a box.
class Renderer final : public Component {
public:
    Renderer() = default;
    explicit Renderer(std::string mesh_name, glm::vec4 colour = glm::vec4{1.0F})
        : mesh(std::move(mesh_name)), material_color(colour) {}
    std::string mesh;
    glm::vec4 material_color{1.0F};
};

}  // namespace convoy
