/*
 * Follows one particle through its life on a stepped engine clock, then overfills a small cloud
 * built on its own, without an engine.
 */
#include "platform/world/particle_cloud.h"

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

TEST(ParticleCloud, ParticlesMoveGrowFadeAndGoAtTheEndOfTheirLife) {
    testing::TestEngine t;
    auto& cloud = t->create_object("Effects").add_component<ParticleCloud>();
    Particle p;
    p.velocity = {0.0F, 2.0F, 0.0F};
    p.size = 1.0F;
    p.grow = 2.0F;
    p.life = 1.0F;
    // With no drag, the height reached is simply speed times time.
    p.drag = 0.0F;
    p.colour = {1.0F, 1.0F, 1.0F, 0.5F};
    cloud.emit(p);
    EXPECT_EQ(ParticleCloud::drawn_colour(cloud.particles()[0]).a, 0.0F);  // fades in
    // Half of the one-second life: height 2 * 0.5 = 1, size 1 + 2 * 0.5 = 2, alpha 0.5 * 0.5 =
    // 0.25.
    t.step_seconds(0.5);
    ASSERT_EQ(cloud.particles().size(), 1U);
    const Particle& half = cloud.particles()[0];
    EXPECT_NEAR(half.position.y, 1.0F, 0.05F);
    EXPECT_NEAR(ParticleCloud::drawn_size(half), 2.0F, 0.05F);
    EXPECT_NEAR(ParticleCloud::drawn_colour(half).a, 0.25F, 0.02F);
    t->time().set_time_scale(0.0);  // frozen: it stands still
    t.step_seconds(1.0);
    EXPECT_EQ(cloud.particles().size(), 1U);
    t->time().set_time_scale(1.0);
    // The frozen second adds no age, so 0.5 + 0.6 = 1.1 s passes the life of 1.
    t.step_seconds(0.6);
    EXPECT_TRUE(cloud.particles().empty());
}

TEST(ParticleCloud, BeyondItsCapacityANewParticleTakesTheOldestsPlace) {
    ParticleCloud cloud;
    cloud.capacity = 3;
    for (int i = 0; i < 3; ++i) {
        Particle p;
        // Ages 0, 0.1 and 0.2 rise with the index, so replacing the first emitted instead of the
        // greatest age would fail the check.
        p.age = 0.1F * static_cast<float>(i);
        p.position.x = static_cast<float>(i);
        cloud.emit(p);
    }
    Particle fresh;
    fresh.position.x = 9.0F;
    cloud.emit(fresh);
    ASSERT_EQ(cloud.particles().size(), 3U);
    EXPECT_EQ(cloud.particles()[2].position.x, 9.0F);  // the oldest was the third
}

}  // namespace
}  // namespace convoy
