#pragma once

#include <memory>

#include "platform/physics/collider.h"

namespace convoy {

struct Heightfield;

// Static ground shaped by a heightfield (heightfield.h), in world coordinates: put it on an
// object at the origin without a turn or a RigidBody. Vehicles' wheels and bodies stand on
// it like on any solid collider; the field is shared, never copied, and must not change
// while the collider is enabled.
class HeightfieldCollider final : public Collider {
public:
    HeightfieldCollider() = default;
    explicit HeightfieldCollider(std::shared_ptr<const Heightfield> field);
    std::shared_ptr<const Heightfield> heightfield;
    [[nodiscard]] ColliderShape shape() const override;
};

}  // namespace convoy
