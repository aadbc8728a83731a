// The shipped level screen's rules as a player meets them: the fail dialog names why the
// level failed; a stored level that the screen cannot play goes back to the level
// selection; a vehicle left on its side is put back on the road with the recover action.
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "game/level/timer.h"
#include "game/level/vehicle_recovery.h"
#include "level_roll_over.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/ui_text.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/waypoint_container.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::roll_onto_its_side;
using testing::TestEngine;
using testing::upness;

constexpr int kLevelScreen = 5;
constexpr int kCargoTruck = 4;

// The shipped level screen with `level` and `vehicle` stored, run to the objective's OK.
void start_level(TestEngine& t, int level, int vehicle) {
    testing::install_shipped_game(t);
    t.prefs().set_int("GDPRPolicy", 1);
    t.prefs().set_int("levelno", level);
    t.prefs().set_int("vehicle", vehicle);
    ASSERT_TRUE(t->load_screen_now(kLevelScreen));
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.step_seconds(0.5);
}

std::string fail_line(Engine& e) {
    SceneObject* line = e.find("LevelFailReason");
    const UiText* text = line != nullptr ? line->get_component<UiText>() : nullptr;
    return text != nullptr ? text->text : "(no reason line shown)";
}

struct FailCase {
    const char* name;
    int vehicle;
    std::function<void(TestEngine&)> cause;
    const char* reason;
};

TEST(LevelScreenRules, TheFailDialogNamesWhyTheLevelFailed) {
    const std::vector<FailCase> cases = {
        {"time-out", 0,
         [](TestEngine& t) {
             Timer* timer = t->find("Timer")->get_component<Timer>();
             // The last minute's last seconds: the level runs out of time in two seconds.
             while (timer->minutes() > 0) {
                 timer->sec = 0.5F;
                 t.step_frames(1);
             }
             timer->sec = 2.0F;
             t.step_seconds(2.5);
         },
         "Time is up"},
        {"torn hitch", kCargoTruck,
         [](TestEngine& t) {
             t->dispatch_joint_break(*t->find("cargoTrailer"), 5.0e5F);
             t.step_seconds(2.5);
         },
         "Cargo lost"},
        {"water", 0,
         [](TestEngine& t) {
             SceneObject& lake = t->create_object("lake");
             lake.set_tag("water");
             t->dispatch_trigger_enter(*t->find_with_tag("Vehicle"), lake);
             t.step_frames(2);
         },
         "In the water"},
    };
    for (const FailCase& c : cases) {
        TestEngine t;
        start_level(t, 1, c.vehicle);
        ASSERT_NE(t->find_with_tag("Vehicle"), nullptr) << c.name;
        EXPECT_EQ(t->find("LevelFailDialog"), nullptr) << c.name;
        c.cause(t);
        ASSERT_NE(t->find("LevelFailDialog"), nullptr) << c.name << ": no fail dialog";
        EXPECT_EQ(fail_line(t.engine()), c.reason) << c.name;
        EXPECT_TRUE(t.log().contains(std::string("level failed: ") + c.reason)) << c.name;
    }
}

// A level number that the screen has no level for: the level selection, with a log line
// naming the stored value, and no fail dialog or analytics for a level that is not there.
TEST(LevelScreenRules, AStoredLevelPastTheTableGoesToTheLevelSelection) {
    for (const int stored : {10, 11, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        TestEngine t;
        testing::install_shipped_game(t);
        t.prefs().set_int("GDPRPolicy", 1);
        t.prefs().set_int("levelno", stored);
        ASSERT_TRUE(t->load_screen_now(kLevelScreen)) << stored;
        t.step_frames(3);
        EXPECT_EQ(t->screens().current(), 3) << stored;
        const std::string named = "stored level " + std::to_string(stored) + " has no";
        int lines = 0;
        for (const std::string& line : t.log().lines()) {
            lines +=
                line.rfind(named, 0) == 0 && line.find("back to the level selection") != std::string::npos;
        }
        EXPECT_EQ(lines, 1) << stored;
        EXPECT_FALSE(t.log().contains("level failed: no reason given")) << stored;
        std::ifstream in(t.data_dir() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            EXPECT_EQ(line.find("level_"), std::string::npos) << stored << ": " << line;
        }
        EXPECT_EQ(t.prefs().get_int("levelno"), stored) << "the stored value is left alone";
    }
}

// The log lines that start with `prefix`.
int lines_starting(TestEngine& t, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : t.log().lines()) {
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
}

// Horizontal distance from `p` to the course's path.
float off_the_road(Engine& e, glm::vec3 p) {
    const auto* course = e.find("Waypoints Container")->get_component<WaypointContainer>();
    const std::optional<RoadPlace> place = nearest_road_place(course->points(), p);
    return place ? place->distance : 1e9F;
}

// The recover action through its on-screen button: offered only once the vehicle has lain
// still on its side for 2 s; it rights the vehicle on the road, facing along it, with its
// trailer still hitched behind it, and the level clock runs on.
TEST(LevelScreenRules, RecoverPutsAVehicleOnItsSideBackOnTheRoadWithItsTrailer) {
    for (const int vehicle_no : {0, kCargoTruck}) {
        TestEngine t;
        start_level(t, 2, vehicle_no);
        SceneObject& vehicle = *t->find_with_tag("Vehicle");
        roll_onto_its_side(t.engine(), 2.0F);
        t.step_seconds(1.0);
        ASSERT_LT(upness(vehicle), 0.5F) << vehicle_no << ": it stays on its side";
        EXPECT_EQ(t->find("RecoverButton"), nullptr) << vehicle_no << ": offered after 2 s, not before";
        EXPECT_FALSE(t.press("RecoverButton"));
        t.step_seconds(1.5);
        ASSERT_NE(t->find("RecoverButton"), nullptr) << vehicle_no;
        // Under the pause dialog the recover key leaves the vehicle where it lies.
        ASSERT_TRUE(t.press("pauseButtonPress"));
        t->input().queue_key_down(Key::kRecover);
        t.step_frames(3);
        EXPECT_LT(upness(vehicle), 0.5F) << vehicle_no << ": recovered under the pause dialog";
        ASSERT_TRUE(t.press("resumeButton"));
        Timer* timer = t->find("Timer")->get_component<Timer>();
        const float clock = static_cast<float>(timer->minutes()) * 58.0F + timer->sec;
        ASSERT_TRUE(t.press("RecoverButton"));
        EXPECT_EQ(
            lines_starting(t, "recover: \"" + vehicle.name() +
                                  (vehicle_no == kCargoTruck ? "\" and its trailer put back on the road at"
                                                             : "\" put back on the road at")),
            1)
            << vehicle_no;
        t.step_seconds(2.0);
        EXPECT_GT(upness(vehicle), 0.95F) << vehicle_no;
        EXPECT_LT(off_the_road(t.engine(), vehicle.position()), 1.0F) << vehicle_no;
        EXPECT_LT(glm::length(vehicle.get_component<RigidBody>()->velocity()), 1.5F) << vehicle_no;
        EXPECT_EQ(t->find("RecoverButton"), nullptr) << vehicle_no;
        const float later = static_cast<float>(timer->minutes()) * 58.0F + timer->sec;
        EXPECT_NEAR(clock - later, 2.0F, 0.2F) << vehicle_no << ": the clock ran on";
        EXPECT_EQ(t->find("LevelFailDialog"), nullptr) << vehicle_no;
        if (SceneObject* trailer = t->find("cargoTrailer")) {
            EXPECT_FALSE(trailer->get_component<BreakableJoint>()->broken());
            EXPECT_GT(upness(*trailer), 0.95F);
            EXPECT_LT(glm::dot(trailer->position() - vehicle.position(), vehicle.forward()), -3.0F)
                << "behind the truck";
        }
    }
}

// The computer driver takes the same way out: a vehicle it drives that is left on its
// side is put back on the road once it has lain still for 2 s.
TEST(LevelScreenRules, TheComputerDriverRecoversTheSameWay) {
    TestEngine t;
    start_level(t, 1, kCargoTruck);
    SceneObject& vehicle = *t->find_with_tag("Vehicle");
    vehicle.get_component<ComputerDriver>()->set_enabled(true);
    t.step_seconds(1.0);
    roll_onto_its_side(t.engine(), 3.0F);
    ASSERT_TRUE(t.step_until(
        [&] { return lines_starting(t, "recover: \"newtruckTralier\" and its trailer") == 1; }, 4.0));
    t.step_seconds(1.0);
    EXPECT_GT(upness(vehicle), 0.95F);
    EXPECT_LT(off_the_road(t.engine(), vehicle.position()), 3.0F);
    EXPECT_FALSE(t->find("cargoTrailer")->get_component<BreakableJoint>()->broken());
}

}  // namespace
}  // namespace convoy
