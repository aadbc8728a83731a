/*
 * Runs LevelManager on a small generated level screen and checks what it makes of the stored level
 * and vehicle numbers. Each test calls build() once, which stores both numbers, lays out levels
 * and vehicles that start inactive, loads the screen and runs one frame. The assertions then read
 * the active flags, the log and the state of the game controller. Numbers that match an object
 * must activate it; a number that matches none must lead out of the level.
 */
#include "game/level/level_manager.h"

#include <string>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "level_scene.h"
#include "platform/vehicle/driving_camera.h"

namespace convoy {
namespace {

using testing::LevelScene;

// A level screen with `levels` level objects (each with its "carPosition") and `vehicles`
// vehicles (each with two children), all inactive, and the driving camera.
struct LevelSetup : LevelScene {
    LevelManager* manager = nullptr;
    SceneObject* root = nullptr;
    std::vector<SceneObject*> vehicles;
    DrivingCamera* cam = nullptr;
    // Both numbers go into the preferences before load(), because the tests expect the manager to
    // have acted on them by the end of the single frame run here.
    void build(int levelno, int vehicle, int levels = 5, int vehicle_count = 4) {
        t.prefs().set_int(progress::kLevelNo, levelno);
        t.prefs().set_int(progress::kVehicle, vehicle);
        load([&](Engine& e) {
            cam = &e.create_object("rcc").add_component<DrivingCamera>();
            for (int v = 0; v < vehicle_count; ++v) {
                SceneObject& car = e.create_object("vehicle" + std::to_string(v));
                car.set_tag("Vehicle");
                car.create_child("body");
                // Created second, so it is child(1), which the camera target check relies on.
                car.create_child("follow");
                car.set_active(false);
                vehicles.push_back(&car);
            }
            root = &e.create_object("levels");
            for (int l = 0; l < levels; ++l) {
                SceneObject& level = root->create_child("level" + std::to_string(l));
                SceneObject& start = level.create_child("carPosition");
                // Each level gets its own start, so a vehicle placed on the wrong one is noticed:
                // level 3 has x = 30 and a turn of 1.5 radians.
                start.set_position({10.0F * static_cast<float>(l), 0, 5});
                start.set_rotation(glm::angleAxis(0.5F * static_cast<float>(l), glm::vec3(0, 1, 0)));
                level.set_active(false);
            }
            manager = &root->add_component<LevelManager>();
            manager->rc_cam = cam;
            for (SceneObject* v : vehicles) {
                manager->activeVehicle.emplace_back(v);
            }
        });
        t.step_frames(1);
    }
};

TEST(LevelManager, ActivatesTheStoredLevelAndPutsTheStoredVehicleOnItsStart) {
    LevelSetup c;
    c.build(3, 2);
    for (int l = 0; l < 5; ++l) {
        EXPECT_EQ(c.root->child(static_cast<std::size_t>(l))->active_self(), l == 3) << l;
    }
    SceneObject& car = *c.vehicles[2];
    EXPECT_TRUE(car.active_self());
    EXPECT_FALSE(c.vehicles[1]->active_self());
    SceneObject& start = *c.root->child(3)->find_child("carPosition");
    EXPECT_EQ(car.position(), start.position());
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(car.rotation(), start.rotation())), 1.0F, 1e-5F);
    EXPECT_EQ(c.cam->target(), car.child(1));
    EXPECT_TRUE(c.t.log().contains("current level = 3"));
    EXPECT_TRUE(c.t.log().contains("vehicle no = 2"));
    EXPECT_FALSE(c.failed());
}

TEST(LevelManager, ActiveLevelBeyondTheListDoesNothing) {
    LevelSetup c;
    c.build(3, 0);
    SceneObject& extra = c.t->create_object("extra");
    extra.set_active(false);
    // The stored level is still 3 from build(), so a list of one entry has nothing at that index.
    c.manager->levels = {Ref<SceneObject>(&extra)};
    c.manager->activeLevel();
    EXPECT_FALSE(extra.active_self());
    // Three null entries move the extra object to index 3, which the stored level now reaches.
    c.manager->levels = {nullptr, nullptr, nullptr, Ref<SceneObject>(&extra)};
    c.manager->activeLevel();
    EXPECT_TRUE(extra.active_self());
}

struct BadCase {
    int levelno;
    int vehicle;
    const char* line;
    // A level that is not there sends the player to the level selection; a vehicle that is
    // not there ends the level with the fail dialog, whose menu button leads back.
    bool to_level_selection;
};
class UnplayableStoredProgress : public ::testing::TestWithParam<BadCase> {};

TEST_P(UnplayableStoredProgress, LogsOneLineAndOffersTheWayBack) {
    LevelSetup c;
    c.build(GetParam().levelno, GetParam().vehicle);
    // Two further frames after the one in build() would let a message repeated on each frame show
    // up as a count above one.
    c.t.step_frames(2);
    EXPECT_EQ(c.t.log().count(GetParam().line), 1U);
    EXPECT_EQ(c.gc->leaving(), GetParam().to_level_selection);
    EXPECT_EQ(c.failed(), !GetParam().to_level_selection);
    // In the level cases vehicle 0 does exist, yet it must stay inactive because there is no level
    // to put it on.
    for (SceneObject* v : c.vehicles) {
        EXPECT_FALSE(v->active_self());
    }
}

// The levels lie above and below the valid 0 to 4. Vehicle 4 is the first index past 0 to 3 and is
// paired with the valid level 1, so that only the vehicle is at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableStoredProgress,
    ::testing::Values(
        BadCase{7, 0,
                "stored level 7 has no level object (the level screen holds 5); back to the level selection",
                true},
        BadCase{-2, 0,
                "stored level -2 has no level object (the level screen holds 5); back to the level selection",
                true},
        BadCase{1, 4, "stored vehicle 4 has no vehicle object (the level screen holds 4); back to the menu",
                false}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the sign is
        // spelled out: -2 with vehicle 0 becomes level_minus_2_vehicle_0.
        const int level = info.param.levelno;
        return (level < 0 ? "level_minus_" : "level_") + std::to_string(level < 0 ? -level : level) +
               "_vehicle_" + std::to_string(info.param.vehicle);
    });

}  // namespace
}  // namespace convoy
