#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

// A zone drawn on the map: a box of `size` (world units, x and z used) centred on
// `centre`, turned `yaw` radians about the vertical (toward +X from +Z).
struct MinimapZone {
    glm::vec3 centre{0.0F};
    glm::vec3 size{1.0F};
    float yaw = 0.0F;
};

// A map of the course, drawn by the window front end inside the UiRect of its object
// (which also needs an image to be drawn, its backdrop): north (+Z) up, east (+X) right,
// scaled so that the road, the checkpoints and the water all fit (a vehicle off the course
// moves the window with it, render/minimap_painter.h). What it shows is filled
// in by the game each frame; positions are world coordinates.
class Minimap final : public Component {
public:
    std::vector<glm::vec3> road;         // the course's path, in driving order
    std::vector<glm::vec3> checkpoints;  // the checkpoints still to take, the next first
    int first_number = 1;                // the number of the next checkpoint (1 for the first)
    std::vector<MinimapZone> water;
    glm::vec3 vehicle{0.0F};
    float vehicle_heading = 0.0F;  // radians from +Z toward +X
    bool show_vehicle = false;
};

}  // namespace convoy
