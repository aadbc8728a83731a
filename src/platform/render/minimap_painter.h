#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/ui/ui_rect.h"

struct ImDrawList;
struct ImFont;

namespace convoy {

class Minimap;

// Where the world lands on a map drawn in `rect` (window pixels): the road, checkpoints and
// water of the map fit inside it with a margin, one scale for both axes, north (+Z) up. A
// shown vehicle off the course moves the window instead, towards the vehicle and then with
// it, so that its arrow stays where it is and the way back shows as it comes near.
class MinimapFrame {
public:
    MinimapFrame(const Minimap& map, const ScreenRect& rect);
    // The map point (window pixels) of a world point; its height is ignored.
    [[nodiscard]] glm::vec2 at(glm::vec3 world) const;
    // Window pixels per world unit.
    [[nodiscard]] float scale() const { return scale_; }

private:
    glm::vec2 centre_world_{0.0F};
    glm::vec2 centre_screen_{0.0F};
    float scale_ = 1.0F;
};

// What of a map to draw: the course stays the same for long (the window keeps a picture of
// it), the vehicle moves at every frame.
enum class MinimapParts {
    kCourse,   // water, the road, the checkpoints
    kVehicle,  // the vehicle, over the course
    kAll
};

// Draws `map` inside `rect`: water, the road, the checkpoints numbered in order (the next
// one large and bright) and the vehicle as an arrow along its heading.
void paint_minimap(ImDrawList& draw, ImFont& font, const Minimap& map, const ScreenRect& rect,
                   MinimapParts parts = MinimapParts::kAll);

}  // namespace convoy
