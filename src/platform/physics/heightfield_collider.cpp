#include "platform/physics/heightfield_collider.h"

#include <utility>

#include "platform/world/heightfield.h"

namespace convoy {

HeightfieldCollider::HeightfieldCollider(std::shared_ptr<const Heightfield> field)
    : heightfield(std::move(field)) {
    if (heightfield) {
        // Bullet centres a heightfield shape on the middle of its grid and of its height range.
        const glm::vec2 mid = (heightfield->origin + heightfield->far_corner()) * 0.5F;
        const glm::vec2 range = heightfield->range();
        center = glm::vec3{mid.x, (range.x + range.y) * 0.5F, mid.y};
    }
}

ColliderShape HeightfieldCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::kHeightfield;
    s.heightfield = heightfield;
    return s;
}

}  // namespace convoy
