#pragma once

// Bullet's side of HeightfieldCollider, private to the physics world.

#include <memory>

#include <btBulletCollisionCommon.h>

namespace convoy {

struct Heightfield;

// A Bullet heightfield shape over the field's samples, centred (as Bullet centres it) on the
// middle of the grid and of the height range; it keeps the field alive as long as it lives.
[[nodiscard]] std::unique_ptr<btCollisionShape> make_heightfield_shape(
    std::shared_ptr<const Heightfield> field);

}  // namespace convoy
