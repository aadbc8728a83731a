/*
 * Places hurdles around a watcher and checks which of them become physics bodies. A collider is
 * converted when it is within the radius, on a layer in the mask and tagged "hurdle"; it then has
 * a body of mass 1000 and the tag "Untagged", and colliders with that tag are left alone on later
 * frames.
 */
#include "game/level/sphere_over_lap_detection.h"

#include <gtest/gtest.h>

#include "level_scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace convoy {
namespace {

using testing::LevelScene;

// A watcher at the origin and hurdles (1 m boxes, no body) on the real physics world.
struct Hurdles : LevelScene {
    SceneObject* watcher = nullptr;
    sphereOverLapDetection* detection = nullptr;
    // Adds to the loaded screen, so call it after build(). Without a body the box stays where it
    // is put, in spite of gravity, until it is converted.
    SceneObject& hurdle(const std::string& name, glm::vec3 at, int layer = 0) {
        SceneObject& h = t->create_object(name);
        h.set_tag("hurdle");
        h.set_layer(layer);
        h.set_position(at);
        h.add_component<BoxCollider>(glm::vec3(1.0F));
        return h;
    }
    void build(std::uint32_t mask = kAllLayers) {
        use_physics({0, -9.81F, 0});
        load([&](Engine& e) {
            watcher = &e.create_object("truck");
            detection = &watcher->add_component<sphereOverLapDetection>();
            detection->mask = mask;
        });
    }
    // Counts the bodies instead of fetching one, so a second body added by a later frame would
    // show.
    [[nodiscard]] static int bodies(const SceneObject& o) {
        int n = 0;
        for (const auto& c : o.components()) {
            n += dynamic_cast<RigidBody*>(c.get()) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST(sphereOverLapDetection, HurdleBecomesABodyOfMass1000OnceWithinTheRadius) {
    Hurdles c;
    c.build();
    // About 26.9 from the watcher (the root of 25² + 10²), which is out of reach; at x = 15 it is
    // about 18.0 and within it. The two places lie on either side of the radius without fixing its
    // value.
    SceneObject& far = c.hurdle("rock", {25, 10, 0});
    c.t.step_frames(3);
    EXPECT_TRUE(far.compare_tag("hurdle"));
    EXPECT_EQ(Hurdles::bodies(far), 0);
    EXPECT_EQ(far.position(), glm::vec3(25, 10, 0));
    far.set_position({15, 10, 0});
    c.t.step_frames(1);
    ASSERT_EQ(Hurdles::bodies(far), 1);
    EXPECT_EQ(far.get_component<RigidBody>()->mass(), 1000.0F);
    EXPECT_TRUE(far.compare_tag("Untagged"));
    EXPECT_EQ(c.detection->env_colliders.size(), 1U);
    c.t.step_seconds(1.0);
    EXPECT_EQ(Hurdles::bodies(far), 1);
    // A free fall of 1 s covers about 4.9 units, so a converted hurdle ends well below 9.
    EXPECT_LT(far.position().y, 9.0F);  // physics moves it now
}

TEST(sphereOverLapDetection, ColliderOnALayerOutsideTheMaskIsNeverConverted) {
    Hurdles c;
    // Only bit 2 is set, so layer 2 passes and layer 5 does not. Both boxes are close to the
    // watcher, which leaves the mask to decide.
    c.build(1U << 2);
    SceneObject& masked_out = c.hurdle("crate", {1, 0, 0}, 5);
    SceneObject& masked_in = c.hurdle("barrel", {0, 0, 3}, 2);
    c.t.step_frames(3);
    EXPECT_TRUE(masked_out.compare_tag("hurdle"));
    EXPECT_EQ(Hurdles::bodies(masked_out), 0);
    EXPECT_EQ(Hurdles::bodies(masked_in), 1);
}

TEST(sphereOverLapDetection, UntaggedCollidersAreListedButLeftAlone) {
    Hurdles c;
    c.build();
    SceneObject& wall = c.hurdle("wall", {5, 0, 0});
    wall.set_tag("Untagged");
    c.t.step_frames(2);
    EXPECT_EQ(c.detection->env_colliders.size(), 1U);
    EXPECT_EQ(Hurdles::bodies(wall), 0);
}

TEST(sphereOverLapDetection, WithoutAPhysicsWorldItSaysSoOnce) {
    LevelScene c;
    c.load([](Engine& e) { e.create_object("truck").add_component<sphereOverLapDetection>(); });
    c.t.step_frames(5);
    EXPECT_EQ(
        c.t.log().count("sphereOverLapDetection: the screen has no physics world; no hurdle is converted"),
        1U);
}

}  // namespace
}  // namespace convoy
