/*
 * Reads a course from the object's children, with points() and nearest() both built on point(), so
 * each call works from the children as they stand then.
 */
#include "platform/vehicle/waypoint_container.h"

#include <glm/geometric.hpp>

#include "platform/engine/scene_object.h"

namespace convoy {

std::size_t WaypointContainer::size() const {
    return object().child_count();
}

glm::vec3 WaypointContainer::point(std::size_t index) const {
    const std::size_t n = size();
    if (n == 0) {
        return object().position();
    }
    // The modulo needs a non-zero n, hence the return above; with 3 children, index 4 gives child
    // 1.
    const SceneObject* waypoint = object().child(index % n);
    return waypoint != nullptr ? waypoint->position() : object().position();
}

const std::vector<glm::vec3>& WaypointContainer::points() const {
    points_.clear();
    const std::size_t n = size();
    points_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        points_.push_back(point(i));
    }
    return points_;
}

std::size_t WaypointContainer::nearest(glm::vec3 position) const {
    std::size_t best = 0;
    // Negative means nothing measured yet; the strict comparison below keeps the lowest index on a
    // tie.
    float best_distance = -1.0F;
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i) {
        float d = glm::distance(point(i), position);
        if (best_distance < 0.0F || d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace convoy
