#include "platform/physics/heightfield_shape.h"

#include <utility>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/world/heightfield.h"

namespace convoy {
namespace {

class SharedHeightfieldShape final : public btHeightfieldTerrainShape {
public:
    SharedHeightfieldShape(std::shared_ptr<const Heightfield> field, btScalar low, btScalar high)
        : btHeightfieldTerrainShape(field->columns, field->rows, field->heights.data(), low, high, 1,
                                    // Quads split from (i, j) to (i + 1, j + 1), as
                                    // Heightfield::height_at interpolates them.
                                    true),
          field_(std::move(field)) {
        setLocalScaling(btVector3(field_->cell, 1.0F, field_->cell));
    }

private:
    std::shared_ptr<const Heightfield> field_;
};

}  // namespace

std::unique_ptr<btCollisionShape> make_heightfield_shape(std::shared_ptr<const Heightfield> field) {
    glm::vec2 range = field->range();
    // A field of one height still needs a little thickness for Bullet's bounds.
    if (range.y - range.x < 1e-3F) {
        range.y = range.x + 1e-3F;
    }
    return std::make_unique<SharedHeightfieldShape>(std::move(field), range.x, range.y);
}

}  // namespace convoy
