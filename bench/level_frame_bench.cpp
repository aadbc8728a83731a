// Cost of one frame of a level screen with the level session's components and a vehicle
// driven round a checkpoint course by the computer driver (camera chasing it, a trailer on
// its hitch, scenery to collide with), against the bare physics step of the same world in
// the same frames. The ratio of the two is what the game adds on top of the physics engine.
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>

#include "game/level/break_joint.h"
#include "game/level/check_point_manager.h"
#include "game/level/game_controller.h"
#include "game/level/level_manager.h"
#include "game/level/my_player.h"
#include "game/level/timer.h"
#include "platform/animation_flags.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"
#include "platform/ui_text.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/waypoint_container.h"

namespace {

using namespace convoy;  // NOLINT(google-build-using-namespace): a bench file of one scene

constexpr int kCheckpoints = 12;
constexpr int kScenery = 60;

struct Level {
    Engine engine;
    PhysicsWorld* world = nullptr;
    VehicleBody* truck = nullptr;

    Level() {
        engine.log().set_sink(nullptr);
        world = &PhysicsWorld::install(engine);
        engine.begin_build();
        SceneObject& holder = engine.create_object("GameController");
        auto& gc = holder.add_component<GameController>();
        SceneObject& win = engine.create_object("win");
        win.set_active(false);
        SceneObject& fail = engine.create_object("fail");
        fail.set_active(false);
        gc.game_win_dialogue = &win;
        gc.game_fail_dialogue = &fail;
        SceneObject& cash = engine.create_object("cash");
        gc.cashValue = &cash.add_component<UiText>();
        SceneObject& clock = engine.create_object("time");
        clock.add_component<UiText>();
        engine.create_object("timer").add_component<Timer>().time = &clock;

        SceneObject& ground = engine.create_object("ground");
        ground.set_position({0, -0.5F, 0});
        ground.add_component<BoxCollider>(glm::vec3(800, 1, 800));
        for (int i = 0; i < kScenery; ++i) {
            SceneObject& rock = engine.create_object("rock " + std::to_string(i));
            rock.set_position({-150.0F + 5.0F * static_cast<float>(i), 1.0F, 120.0F});
            rock.add_component<BoxCollider>(glm::vec3(2, 2, 2));
        }
        SceneObject& water = engine.create_object("lake");
        water.set_tag("water");
        water.set_position({0, 0, -200});
        water.add_component<BoxCollider>(glm::vec3(40, 2, 40), true);

        // A closed course round a 90 x 60 m block, checkpoints along it.
        SceneObject& route = engine.create_object("Waypoints Container");
        const glm::vec3 points[] = {{0, 0, 30}, {10, 0, 45},  {45, 0, 50},  {80, 0, 45},  {90, 0, 30},
                                    {90, 0, 0}, {80, 0, -15}, {45, 0, -20}, {10, 0, -15}, {0, 0, 0}};
        for (const glm::vec3& p : points) {
            route.create_child("waypoint").set_position(p);
        }
        auto& waypoints = route.add_component<WaypointContainer>();
        SceneObject& gates = engine.create_object("checkPoints");
        for (int i = 0; i < kCheckpoints; ++i) {
            SceneObject& zone = gates.create_child("checkpoint " + std::to_string(i));
            zone.set_tag("checkPoint");
            const glm::vec3& p = points[static_cast<std::size_t>(i) % std::size(points)];
            zone.set_position(p + glm::vec3(0, 1, 0));
            zone.add_component<BoxCollider>(glm::vec3(12, 4, 12), true);
            zone.set_active(i == 0);
        }

        // The level object with its start point, and the vehicle that LevelManager places.
        SceneObject& levels = engine.create_object("levels");
        SceneObject& level0 = levels.create_child("level 0");
        level0.create_child("carPosition").set_position({0, 1.5F, -5});
        level0.set_active(false);
        SceneObject& vehicle = engine.create_object("truck");
        vehicle.set_tag("Vehicle");
        vehicle.set_position({0, 1.5F, -5});
        vehicle.create_child("body");
        vehicle.create_child("camera target");
        truck = &vehicle.add_component<VehicleBody>(VehicleSettings{});
        truck->player_controlled = false;
        vehicle.add_component<ComputerDriver>().set_waypoints(&waypoints);
        vehicle.add_component<CheckPointManager>();
        vehicle.add_component<MyPlayer>().gc = &gc;

        SceneObject& camera = engine.create_object("camera");
        auto& driving = camera.add_component<DrivingCamera>();
        camera.add_component<CameraController>();
        auto& manager = levels.add_component<LevelManager>();
        manager.activeVehicle.emplace_back(&vehicle);
        manager.rc_cam = &driving;
        engine.end_build();

        SceneObject& cargo = engine.create_object("cargo");
        cargo.set_tag("burnBody");
        engine.create_object("burnBodyAI").set_tag("burnBodyAI");
        auto& trailer = cargo.add_component<VehicleBody>(cargo_trailer_settings());
        hitch_trailer(trailer, *truck, 1.0e9F);
        cargo.add_component<BreakJoint>();
        // Past the start-up and the first checkpoint checks.
        for (int i = 0; i < 120; ++i) {
            engine.run_frame();
        }
    }

    // A win, a fail or the time-out freezes the level; the bench keeps it running.
    void keep_running() {
        if (engine.time().time_scale() == 0.0) {
            engine.time().set_time_scale(1.0);
        }
    }
};

void BM_LevelFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.keep_running();
        level.engine.run_frame();
    }
    state.counters["speed_m_per_s"] = level.truck->forward_speed();
}
BENCHMARK(BM_LevelFrame);

// The physics step inside the same frames (the vehicle driven as in BM_LevelFrame): only
// the time spent in the world's step is counted.
void BM_LevelPhysicsStepOnly(benchmark::State& state) {
    Level level;
    double physics_seconds = 0.0;
    PhysicsWorld* world = level.world;
    level.engine.set_physics_step([world, &physics_seconds](double scaled_step) {
        const auto begin = std::chrono::steady_clock::now();
        world->step(scaled_step);
        physics_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    });
    for (auto _ : state) {
        level.keep_running();
        physics_seconds = 0.0;
        level.engine.run_frame();
        state.SetIterationTime(physics_seconds);
    }
    state.counters["speed_m_per_s"] = level.truck->forward_speed();
}
BENCHMARK(BM_LevelPhysicsStepOnly)->UseManualTime();

}  // namespace
