/*
 * Hands trigger contacts directly to a vehicle with MyPlayer, without a physics world, and checks
 * what reaches the game controller. The finish wins the level once and pays once, while a zone
 * with another tag does not win.
 */
#include "game/level/my_player.h"

#include <gtest/gtest.h>

#include "game/level/check_point_manager.h"
#include "game/level/stored_progress.h"
#include "level_scene.h"

namespace convoy {
namespace {

using testing::LevelScene;

TEST(MyPlayer, FinishWinsOnceAndCheckpointsLeftOnlyWarn) {
    LevelScene c;
    SceneObject* vehicle = nullptr;
    SceneObject* finish = nullptr;
    c.load([&](Engine& e) {
        SceneObject& course = e.create_object("checkPoints");
        for (int i = 0; i < 5; ++i) {
            // None of these is ever touched, so the finish is reached with all five left: a
            // warning is expected, and the win all the same.
            course.create_child("cp").set_tag("checkPoint");
        }
        vehicle = &e.create_object("truck");
        vehicle->add_component<CheckPointManager>();
        vehicle->add_component<MyPlayer>().gc = c.gc;
        finish = &e.create_object("finish");
        finish->set_tag("Finish");
    });
    c.t.step_seconds(1.0);
    c.t->dispatch_trigger_enter(*vehicle, *finish);
    EXPECT_TRUE(c.won());
    EXPECT_TRUE(c.t.log().contains("game complete"));
    EXPECT_TRUE(c.t.log().contains("clear all check points first"));
    // Sets the clock to normal speed, so the second contact is not ignored merely because time
    // stands still.
    c.t->time().set_time_scale(1.0);
    c.t->dispatch_trigger_enter(*vehicle, *finish);
    EXPECT_EQ(c.t.log().count("game complete"), 1U);
    // One win pays 1000 into an empty store; a second one would make it 2000.
    EXPECT_EQ(c.t.prefs().get_int(progress::kCash), 1000);
}

TEST(MyPlayer, OtherZonesDoNothing) {
    LevelScene c;
    SceneObject* vehicle = nullptr;
    SceneObject* zone = nullptr;
    c.load([&](Engine& e) {
        vehicle = &e.create_object("truck");
        vehicle->add_component<MyPlayer>().gc = c.gc;
        zone = &e.create_object("zone");
        zone->set_tag("barrier");
    });
    c.t.step_frames(1);
    c.t->dispatch_trigger_enter(*vehicle, *zone);
    EXPECT_FALSE(c.won());
}

}  // namespace
}  // namespace convoy
