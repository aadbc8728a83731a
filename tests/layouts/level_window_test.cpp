// The level screen through the real window's event path (SDL events pushed into the running
// window under Xvfb): the objective's OK clicked at any moment while its dialog is up
// starts a level that runs; the R key puts a vehicle left on its side back on the road.
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/level/timer.h"
#include "game/level/vehicle_recovery.h"
#include "layouts/game_services.h"
#include "level_roll_over.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/render/ui_layout.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/waypoint_container.h"
#include "platform/window/window.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

using testing::TestEngine;
using testing::upness;

constexpr const char* kChildVariable = "CONVOY_LEVEL_WINDOW_CHILD";
constexpr int kLevelScreen = 5;
// The intro brings the objective dialog down at 6.5 s and freezes the game 1.5 s later.
constexpr double kObjectiveAt = 6.5;
constexpr double kFreezeAfter = 1.5;

WindowOptions small_window(std::uint64_t frames) {
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.frames = frames;
    options.fixed_step = 1.0 / 60.0;
    options.max_fps = 0;
    options.vsync = false;
    options.multisample = false;
    options.sound = false;
    return options;
}

// The shipped game on `t` with networks that never fill (no full-screen ad takes a click),
// consent given, and `level` and `vehicle` stored.
void install(TestEngine& t, int level, int vehicle) {
    auto setup = testing::shipped_setup();
    for (NetworkSimulation* n : {&setup->config.simulation.admob, &setup->config.simulation.unity,
                                 &setup->config.simulation.applovin, &setup->config.simulation.chartboost,
                                 &setup->config.simulation.adcolony}) {
        n->fill = 0.0;
    }
    install_game_services(t.engine(), setup->config, t.data_dir(), 1);
    add_game_screens(t.engine(), setup);
    t.prefs().set_int("GDPRPolicy", 1);
    t.prefs().set_int("levelno", level);
    t.prefs().set_int("vehicle", vehicle);
}

glm::vec2 centre_of(WindowControl& control, const char* name) {
    const std::optional<ScreenRect> rect = control.ui_rect_of(name);
    EXPECT_TRUE(rect.has_value()) << name << " is not drawn";
    return rect ? (rect->min + rect->max) * 0.5F : glm::vec2{-1.0F};
}

// Seconds left on the level clock.
float clock_left(Engine& e) {
    const Timer* timer = e.find("Timer")->get_component<Timer>();
    return static_cast<float>(timer->minutes()) * 58.0F + timer->sec;
}

// The objective's OK clicked at moments across the 1.5 s between the dialog and the intro's
// freeze, and after the freeze: each leaves a level whose clock runs and whose vehicle
// drives off on the throttle key.
TEST(LevelWindow, OkAtAnyMomentOfTheObjectiveDialogStartsARunningLevel) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    // Seconds after the dialog came down (of scaled time up to the freeze, real after it).
    for (const double moment : {0.05, 0.5, 1.0, 1.4, 1.48, 1.6, 3.0}) {
        TestEngine t;
        install(t, 1, 0);
        ASSERT_TRUE(t->load_screen_now(kLevelScreen));
        t.step_seconds(kObjectiveAt + moment);
        ASSERT_NE(t->find("ObjectiveDialogue"), nullptr) << moment;
        SceneObject* vehicle = t->find_with_tag("Vehicle");
        ASSERT_NE(vehicle, nullptr);
        glm::vec3 at_ok{0.0F};
        float clock_at_ok = 0.0F;
        WindowOptions options = small_window(150);
        options.before_frame = [&](WindowControl& control) {
            switch (control.frames_run()) {
                case 1:
                    control.push_mouse_button(true, centre_of(control, "okButtonObjectiveDialogue"));
                    control.push_mouse_button(false, centre_of(control, "okButtonObjectiveDialogue"));
                    break;
                case 3:
                    at_ok = vehicle->position();
                    clock_at_ok = clock_left(t.engine());
                    EXPECT_TRUE(control.push_key("Up", true)) << moment;
                    break;
                default:
                    break;
            }
        };
        ASSERT_EQ(run_window(t.engine(), options), 0) << moment;
        EXPECT_EQ(t->time().time_scale(), 1.0) << moment << ": the level is frozen";
        EXPECT_NEAR(clock_at_ok - clock_left(t.engine()), 147.0F / 60.0F, 0.1F) << moment << ": the clock";
        EXPECT_GT(glm::distance(vehicle->position(), at_ok), 2.0F) << moment << ": the vehicle";
    }
}

// A vehicle with its trailer left on its side: R does nothing until it has lain still for
// 2 s, then puts it back on its wheels on the road, facing along it, the trailer still
// hitched behind it; the level clock runs on all the while.
TEST(LevelWindow, TheRKeyPutsAVehicleOnItsSideBackOnTheRoad) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    constexpr int kCargoTruck = 4;
    TestEngine t;
    install(t, 2, kCargoTruck);
    ASSERT_TRUE(t->load_screen_now(kLevelScreen));
    t.step_seconds(kObjectiveAt + kFreezeAfter + 0.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.step_seconds(0.5);
    SceneObject& vehicle = *t->find_with_tag("Vehicle");
    SceneObject& trailer = *t->find("cargoTrailer");
    testing::roll_onto_its_side(t.engine(), 2.0F);
    auto* recovery = t->find("VehicleRecovery")->get_component<VehicleRecovery>();
    bool offered_early = true;
    float up_before = 1.0F;
    float clock_before = 0.0F;
    WindowOptions options = small_window(240);
    options.before_frame = [&](WindowControl& control) {
        switch (control.frames_run()) {
            case 30:  // half a second on its side: too early
                control.push_key("R", true);
                control.push_key("R", false);
                break;
            case 40:
                offered_early = recovery->recoveries() > 0 || t->find("RecoverButton") != nullptr;
                break;
            case 150:  // 2.5 s on its side
                up_before = upness(vehicle);
                clock_before = clock_left(t.engine());
                EXPECT_TRUE(control.ui_rect_of("RecoverButton").has_value()) << "the button is offered";
                control.push_key("R", true);
                control.push_key("R", false);
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_FALSE(offered_early);
    EXPECT_LT(up_before, 0.5F) << "it lay on its side";
    EXPECT_EQ(recovery->recoveries(), 1);
    EXPECT_GT(upness(vehicle), 0.95F);
    const auto* course = t->find("Waypoints Container")->get_component<WaypointContainer>();
    const std::optional<RoadPlace> road = nearest_road_place(course->points(), vehicle.position());
    ASSERT_TRUE(road);
    EXPECT_LT(road->distance, 1.0F) << "on the road";
    EXPECT_GT(glm::dot(vehicle.forward(), road->heading), 0.95F) << "facing along it";
    EXPECT_FALSE(trailer.get_component<BreakableJoint>()->broken()) << "the trailer is still hitched";
    EXPECT_GT(upness(trailer), 0.95F);
    EXPECT_LT(glm::dot(trailer.position() - vehicle.position(), vehicle.forward()), -3.0F)
        << "behind the truck";
    EXPECT_NEAR(clock_before - clock_left(t.engine()), 90.0F / 60.0F, 0.1F) << "the clock ran on";
    EXPECT_EQ(t->find("LevelFailDialog"), nullptr);
}

}  // namespace
}  // namespace convoy
