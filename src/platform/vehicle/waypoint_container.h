#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// The course a computer driver follows: the children of its object, in child order, are
// the waypoints (their world positions, in world units, are the points to drive through).
// The course is closed: after the last waypoint the driver heads for the first again.
// Children are read each time they are asked for, so a layout may move or add them.
class WaypointContainer final : public Component {
public:
    // Number of waypoints (the object's children, active or not).
    [[nodiscard]] std::size_t size() const;
    // World position of waypoint `index` (taken modulo size()); the object's own position
    // when it has no children.
    [[nodiscard]] glm::vec3 point(std::size_t index) const;
    // Every waypoint's world position, in order, read now; valid until the next call. (The
    // list is kept by the container, so that a caller asking every frame allocates nothing.)
    [[nodiscard]] const std::vector<glm::vec3>& points() const;
    // Index of the waypoint nearest to `position` (0 when there are none).
    [[nodiscard]] std::size_t nearest(glm::vec3 position) const;

private:
    mutable std::vector<glm::vec3> points_;
};

}  // namespace convoy
