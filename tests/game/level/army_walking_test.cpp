/*
 * Checks a soldier's straight walk at 2 units a second to the object tagged armyTarget, first
 * through the step function alone and then in a loaded level with a pause in the middle.
 */
#include "game/level/army_walking.h"

#include <gtest/gtest.h>

#include "level_scene.h"

namespace convoy {
namespace {

using testing::LevelScene;

TEST(ArmyWalkingStep, MovesAtMostTheStepAndStopsExactlyOnTheTarget) {
    EXPECT_EQ(move_towards({0, 0, 0}, {10, 0, 0}, 2.0F), glm::vec3(2, 0, 0));
    EXPECT_EQ(move_towards({9.5F, 0, 0}, {10, 0, 0}, 2.0F), glm::vec3(10, 0, 0));
    // Start and target coincide here, so the distance is 0 and the result must still be the point
    // itself.
    EXPECT_EQ(move_towards({3, 4, 0}, {3, 4, 0}, 2.0F), glm::vec3(3, 4, 0));
    EXPECT_EQ(move_towards({0, 0, 0}, {0, 0, 5}, 0.0F), glm::vec3(0, 0, 0));
}

TEST(ArmyWalking, SoldierTenUnitsAwayArrivesAfterFiveSecondsStaysAndIsHeldByThePause) {
    LevelScene c;
    SceneObject* soldier = nullptr;
    c.load([&](Engine& e) {
        SceneObject& target = e.create_object("flag");
        target.set_tag("armyTarget");
        target.set_position({10, 0, 0});
        soldier = &e.create_object("soldier");
        // A turn set by hand, to show that the walk leaves the rotation alone.
        soldier->set_rotation(glm::angleAxis(1.0F, glm::vec3(0, 1, 0)));
        soldier->add_component<ArmyWalking>();
    });
    glm::quat turned = soldier->rotation();
    c.t.step_seconds(2.0);
    EXPECT_NEAR(soldier->position().x, 4.0F, 0.05F);
    c.gc->pauseButtonPress();
    c.t.step_seconds(10.0);
    EXPECT_NEAR(soldier->position().x, 4.0F, 0.05F);
    c.gc->resumeButton();
    double resumed = c.now();
    // After 4 units, 6 remain, which take 3 s; the 10 s of pause must not count.
    c.run_until(resumed, 2.9);
    EXPECT_LT(soldier->position().x, 10.0F);
    c.run_until(resumed, 3.05);
    EXPECT_EQ(soldier->position(), glm::vec3(10, 0, 0));
    c.t.step_seconds(2.0);
    EXPECT_EQ(soldier->position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(soldier->rotation(), turned);
}

}  // namespace
}  // namespace convoy
