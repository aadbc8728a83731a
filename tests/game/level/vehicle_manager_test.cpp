/*
 * Builds a small scene with a row of spawn points and a parked fleet, then checks which vehicle
 * becomes the player and where it stands. The stored vehicle number picks the child of the fleet,
 * and a random draw picks the spawn point when the screen loads. Later switches go through the
 * manager directly.
 */
#include "game/level/vehicle_manager.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "level_scene.h"

namespace convoy {
namespace {

using testing::LevelScene;

struct Spawn : LevelScene {
    VehicleManager* manager = nullptr;
    SceneObject* fleet = nullptr;
    void build(int vehicle, int spawn_points, int vehicles = 3) {
        // Stored before the scene loads, because the manager acts on the stored number during the
        // load and the first frame.
        t.prefs().set_int(progress::kVehicle, vehicle);
        load([&, spawn_points, vehicles](Engine& e) {
            SceneObject& points = e.create_object("buspos");
            for (int i = 0; i < spawn_points; ++i) {
                points.create_child("p" + std::to_string(i))
                    .set_position({100.0F * static_cast<float>(i + 1), 0, 0});
            }
            fleet = &e.create_object("vehicles");
            for (int v = 0; v < vehicles; ++v) {
                SceneObject& car = fleet->create_child("car" + std::to_string(v));
                car.set_tag("Vehicle");
                // Parked vehicles start inactive, so one found active later was switched on by the
                // manager.
                car.set_active(false);
            }
            manager = &fleet->add_component<VehicleManager>();
            manager->buspos = &points;
        });
        t.step_frames(1);
    }
    SceneObject& car(int i) { return *fleet->child(static_cast<std::size_t>(i)); }
};

TEST(VehicleManager, OneSpawnPointIsAlwaysUsedAndTheVehicleBecomesThePlayer) {
    Spawn c;
    c.build(1, 1);
    EXPECT_TRUE(c.car(1).active_self());
    EXPECT_TRUE(c.car(1).compare_tag("Player"));
    EXPECT_EQ(c.car(1).position(), glm::vec3(100, 0, 0));
    EXPECT_FALSE(c.car(0).active_self());
}

TEST(VehicleManager, EachScreenLoadDrawsTheSpawnPointAgain) {
    std::set<float> seen;
    // Fixed seeds keep the draws repeatable. With four points, x can only be 100, 200, 300 or 400,
    // and the twenty draws must hit at least two of them.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Spawn c;
        c.t->random().reseed(seed);
        c.build(0, 4);
        seen.insert(c.car(0).position().x);
    }
    EXPECT_GT(seen.size(), 1U);
    for (float x : seen) {
        EXPECT_TRUE(x == 100 || x == 200 || x == 300 || x == 400) << x;
    }
}

TEST(VehicleManager, NextVehicleWrapsToTheFirstAndLeavesTheOthers) {
    Spawn c;
    c.build(2, 1);
    // From vehicle 2 in a fleet of three the next number would be 3, which wraps to 0; the second
    // call goes on to 1.
    c.manager->NextVehicle();
    EXPECT_TRUE(c.car(0).active_self());
    EXPECT_TRUE(c.car(0).compare_tag("Player"));
    EXPECT_EQ(c.car(0).position(), glm::vec3(0, 0, 0));  // not moved
    EXPECT_TRUE(c.car(2).active_self());                 // the one before stays
    c.manager->NextVehicle();
    EXPECT_TRUE(c.car(1).active_self());
    EXPECT_EQ(c.t.prefs().get_int(progress::kVehicle), 2);  // nothing stored
}

TEST(VehicleManager, StoredVehicleBeyondTheFleetOffersTheWayBack) {
    Spawn c;
    c.build(5, 2);
    EXPECT_EQ(
        c.t.log().count("stored vehicle 5 has no vehicle object (\"vehicles\" holds 3); back to the menu"),
        1U);
    EXPECT_TRUE(c.failed());
}

}  // namespace
}  // namespace convoy
