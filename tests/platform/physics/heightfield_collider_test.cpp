#include "platform/physics/heightfield_collider.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/world/heightfield.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// A field that is not centred on the origin and not level: a slope up along x with a
// bump, so a misplaced or mirrored shape puts a body at the wrong height.
std::shared_ptr<Heightfield> sloped_field() {
    auto f = std::make_shared<Heightfield>();
    f->origin = {-30.0F, 10.0F};
    f->cell = 2.0F;
    f->columns = 31;
    f->rows = 21;
    for (int j = 0; j < f->rows; ++j) {
        for (int i = 0; i < f->columns; ++i) {
            const float x = f->origin.x + static_cast<float>(i) * f->cell;
            const float z = f->origin.y + static_cast<float>(j) * f->cell;
            f->heights.push_back(0.2F * x + 0.05F * z + (i == 20 && j == 12 ? 3.0F : 0.0F));
        }
    }
    return f;
}

TEST(Heightfield, HeightAtFollowsTheSamplesAndClampsAtTheEdges) {
    const auto f = sloped_field();
    EXPECT_FLOAT_EQ(f->height_at(-30.0F, 10.0F), f->at(0, 0));
    EXPECT_NEAR(f->height_at(-9.0F, 31.0F), 0.2F * -9.0F + 0.05F * 31.0F, 1e-4F);
    EXPECT_FLOAT_EQ(f->height_at(10.0F, 34.0F), f->at(20, 12));
    // Outside the grid: the nearest edge sample.
    EXPECT_FLOAT_EQ(f->height_at(-100.0F, -100.0F), f->at(0, 0));
    EXPECT_FLOAT_EQ(f->height_at(500.0F, 500.0F), f->at(30, 20));
    EXPECT_EQ(f->far_corner(), glm::vec2(30.0F, 50.0F));
}

TEST(HeightfieldCollider, BodiesComeToRestOnTheFieldWhereItStands) {
    const auto field = sloped_field();
    struct Case {
        glm::vec2 at;
        const char* where;
    };
    for (const Case& c : {Case{{-20.0F, 20.0F}, "low end"}, Case{{16.0F, 44.0F}, "high end"},
                          Case{{3.3F, 26.7F}, "mid-cell"}}) {
        TestEngine t;
        PhysicsWorld::install(t.engine(), PhysicsSettings{1.0 / 60.0, 8, {0.0F, -9.81F, 0.0F}});
        t->create_object("Ground").add_component<HeightfieldCollider>(field);
        SceneObject& ball = t->create_object("Ball");
        const float ground = field->height_at(c.at.x, c.at.y);
        ball.set_position({c.at.x, ground + 3.0F, c.at.y});
        ball.add_component<SphereCollider>(0.5F);
        ball.add_component<RigidBody>(10.0F);
        t.step_seconds(0.8);
        // Fallen onto the field, not through it and not onto a shape elsewhere; it may have
        // begun to roll down the slope.
        EXPECT_NEAR(ball.position().y - field->height_at(ball.position().x, ball.position().z), 0.5F, 0.15F)
            << c.where;
        EXPECT_LT(glm::length(glm::vec2{ball.position().x, ball.position().z} - c.at), 2.0F) << c.where;
    }
}

}  // namespace
}  // namespace convoy
