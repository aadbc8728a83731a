/*
 * Checks driving helpers inside a whole test engine: a scene is built, frames are stepped, and the
 * outcome is read from stored values, the log, object directions or the computer driver. For the
 * two restart tests the screen's builder counts its own runs, so a reload shows as a second build.
 * The other tests place objects by hand and step far enough for the components to look up what
 * they need.
 */
#include <gtest/gtest.h>

#include "game/driving/car_ui_controls.h"
#include "game/driving/look_at.h"
#include "game/driving/vehicle_controller.h"
#include "game/driving/way_point_finder.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/waypoint_container.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

TEST(VehicleController, RestartCyclesTheStoredVehicleAndReloads) {
    // Pairs of the stored value before and after Restart(): 4 wraps to 0, 2 moves on to 3, and 7,
    // beyond the wrap point, stays 7.
    const std::pair<int, int> cases[] = {{4, 0}, {2, 3}, {7, 7}};
    for (auto [before, after] : cases) {
        testing::TestEngine t;
        int builds = 0;
        t.add_screen("level", [&](Engine& e) {
            ++builds;
            e.create_object("controls").add_component<VehicleController>();
        });
        ASSERT_TRUE(t->load_screen_now(0));
        t.prefs().set_int(progress::kVehicle, before);
        t->find_component<VehicleController>()->Restart();
        // A frame runs before the builds are counted, so a reload that waits for the frame
        // boundary is included.
        t.step_frames(1);
        EXPECT_EQ(t.prefs().get_int(progress::kVehicle), after) << before;
        EXPECT_EQ(builds, 2) << before;
    }
}

TEST(CarUiControls, RestartLevelReloadsAndLeavesTimeAndVolumeAlone) {
    testing::TestEngine t;
    int builds = 0;
    t.add_screen("level", [&](Engine& e) {
        ++builds;
        e.create_object("controls").add_component<CarUiControls>();
    });
    ASSERT_TRUE(t->load_screen_now(0));
    // Zero differs from running time and full volume, so a reset of either during the reload would
    // show.
    t->time().set_time_scale(0.0);
    t->audio().set_master_volume(0.0F);
    t->find_component<CarUiControls>()->restartlevel();
    t.step_frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(t->time().time_scale(), 0.0);
    EXPECT_EQ(t->audio().master_volume(), 0.0F);
}

TEST(LookAt, AimsAtTheFirstCheckpointAndKeepsItsLastDirection) {
    testing::TestEngine t;
    SceneObject& arrow = t->create_object("arrow");
    arrow.add_component<LookAt>();
    SceneObject& course = t->create_object("checkPoints");
    SceneObject& first = course.create_child("cp1");
    first.set_position({10.0F, 0.0F, 0.0F});
    course.create_child("cp2").set_position({0.0F, 0.0F, -10.0F});
    t.step_seconds(0.45);
    EXPECT_NEAR(arrow.forward().z, 1.0F, 1e-5);  // no target for the first 0.5 s
    // 0.45 + 0.1 = 0.55 s passes the half-second mark. The logged 2 matches the two children of
    // the course.
    t.step_seconds(0.1);
    EXPECT_TRUE(t.log().contains("target = 2"));
    EXPECT_NEAR(arrow.forward().x, 1.0F, 1e-5);
    first.destroy();  // collected
    // With cp1 gone, cp2 becomes the first child, and its place at z = -10 turns the arrow to -z.
    t.step_frames(2);
    EXPECT_NEAR(arrow.forward().z, -1.0F, 1e-5);
    course.child(0)->destroy();
    t.step_frames(2);
    EXPECT_EQ(course.child_count(), 0U);
    EXPECT_NEAR(arrow.forward().z, -1.0F, 1e-5);
}

TEST(LookAt, WithoutACourseItDoesNothing) {
    testing::TestEngine t;
    SceneObject& arrow = t->create_object("arrow");
    arrow.add_component<LookAt>();
    t.step_seconds(1.0);
    EXPECT_FALSE(arrow.get_component<LookAt>()->target);
    EXPECT_TRUE(t.log().lines().empty());
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

TEST(WayPointFinder, HandsTheWaypointsContainerToTheComputerDriver) {
    testing::TestEngine t;
    auto& container = t->create_object("Waypoints Container").add_component<WaypointContainer>();
    SceneObject& car = t->create_object("car");
    auto& driver = car.add_component<ComputerDriver>();
    car.add_component<WayPointFinder>();
    t.step_frames(1);
    EXPECT_EQ(driver.waypoints(), &container);
}

// Puts three incomplete set-ups in one scene; the frame must run through all of them and leave the
// driver's waypoints null.
TEST(WayPointFinder, DoesNothingWithoutAContainerOrADriver) {
    testing::TestEngine t;
    SceneObject& car = t->create_object("car");
    auto& driver = car.add_component<ComputerDriver>();
    car.add_component<WayPointFinder>();
    t->create_object("Waypoints").add_component<WaypointContainer>();  // wrong name
    SceneObject& lone = t->create_object("lone");
    lone.add_component<WayPointFinder>();     // no driver on its object
    t->create_object("Waypoints Container");  // no container component
    t.step_frames(1);
    EXPECT_EQ(driver.waypoints(), nullptr);
}

}  // namespace
}  // namespace convoy
