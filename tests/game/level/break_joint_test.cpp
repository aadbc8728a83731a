/*
 * Follows a broken cargo joint from the break to the failed level. Cargo builds a hitch with the
 * joint watcher, two inactive fires and two tagged renderers, then a test sends the break event by
 * hand or lets physics overload a real joint. The fires and the blackened bodies come at once,
 * while the fail reaches the game controller two seconds later and gives way to an earlier win.
 */
#include "game/level/break_joint.h"

#include <gtest/gtest.h>

#include "level_scene.h"
#include "platform/engine/renderer.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace convoy {
namespace {

using testing::LevelScene;

struct Cargo : LevelScene {
    SceneObject* hitch = nullptr;
    SceneObject* fire1 = nullptr;
    SceneObject* fire2 = nullptr;
    Renderer* body = nullptr;
    Renderer* body_ai = nullptr;
    // Runs `more` before the watcher is added, so a joint and body supplied by a test are already
    // on the hitch. The closing frame lets the components start before a break arrives.
    void build(const std::function<void(SceneObject&)>& more = {}) {
        load([&](Engine& e) {
            fire1 = &e.create_object("fire1");
            fire1->set_active(false);
            fire2 = &e.create_object("fire2");
            fire2->set_active(false);
            SceneObject& b = e.create_object("cargoBody");
            b.set_tag("burnBody");
            body = &b.add_component<Renderer>("cargo");
            SceneObject& ai = e.create_object("cargoAI");
            ai.set_tag("burnBodyAI");
            body_ai = &ai.add_component<Renderer>("cargo");
            hitch = &e.create_object("hitch");
            if (more) {
                more(*hitch);
            }
            auto& watcher = hitch->add_component<BreakJoint>();
            watcher.fir1 = fire1;
            watcher.fire2 = fire2;
        });
        t.step_frames(1);
    }
};

TEST(BreakJoint, BreakBurnsAtOnceAndFailsTwoSecondsLater) {
    Cargo c;
    c.build();
    double t0 = c.now();
    c.t->dispatch_joint_break(*c.hitch, 1234.5F);
    EXPECT_TRUE(c.t.log().contains("A joint has just been broken!, force: 1234.5"));
    EXPECT_TRUE(c.t.log().contains("game over message"));
    EXPECT_TRUE(c.fire1->active_self());
    EXPECT_TRUE(c.fire2->active_self());
    EXPECT_EQ(c.body->material_color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(c.body_ai->material_color, glm::vec4(0, 0, 0, 1));
    // 1.95 s and then 2.05 s lie on either side of the two-second delay.
    c.run_until(t0, 1.95);
    EXPECT_FALSE(c.failed());
    c.t.step_seconds(0.1);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(c.gc->fail_reason(), FailReason::kCargoLost);
}

TEST(BreakJoint, WinWithinTheTwoSecondsKeepsTheFailAway) {
    Cargo c;
    c.build();
    c.t->dispatch_joint_break(*c.hitch, 900.0F);
    c.t.step_seconds(1.0);
    c.gc->gameWinMessage();
    // The fail would fall due one second after this win, so five more seconds are ample for it to
    // show.
    c.t.step_seconds(5.0);
    EXPECT_TRUE(c.won());
    EXPECT_FALSE(c.failed());
}

TEST(BreakJoint, MissingBurnBodiesAreLoggedNotFatal) {
    LevelScene c;
    SceneObject* hitch = nullptr;
    c.load([&](Engine& e) {
        hitch = &e.create_object("hitch");
        // No fires are assigned and no burn bodies exist, yet the break must still lead to the
        // fail.
        hitch->add_component<BreakJoint>();
    });
    c.t.step_frames(1);
    c.t->dispatch_joint_break(*hitch, 10.0F);
    EXPECT_TRUE(c.t.log().contains("no object tagged \"burnBody\" with a renderer to blacken"));
    c.t.step_seconds(2.1);
    EXPECT_TRUE(c.failed());
}

// On the real world: cargo hanging from its hitch, loaded past the break force.
TEST(BreakJoint, RealJointLoadedPastItsBreakForceFailsTheLevelOnce) {
    Cargo c;
    c.use_physics({0, -10.0F, 0});
    c.build([](SceneObject& hitch) {
        hitch.add_component<BoxCollider>(glm::vec3(1.0F));
        hitch.add_component<RigidBody>(200.0F);
        auto& joint = hitch.add_component<BreakableJoint>();
        // The hanging weight is 200 · 10 = 2000, above the limit of 1500, so the joint breaks
        // under its load alone.
        joint.break_force = 1500.0F;
    });
    c.t.step_seconds(3.0);
    EXPECT_EQ(c.t.log().count("game over message"), 1U);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(c.gc->fail_reason(), FailReason::kCargoLost);
    EXPECT_TRUE(c.hitch->get_component<BreakableJoint>()->broken());
}

}  // namespace
}  // namespace convoy
