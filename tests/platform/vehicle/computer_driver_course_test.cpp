/*
 * Runs simulated vehicles under a ComputerDriver and checks that they get round whole courses,
 * free themselves from a wall and carry on after lying on their roof. The course tests build
 * waypoints as children of a container, place trigger zones along the way and hand the container
 * to the driver. As the scene steps, each zone appends its index to one vector owned by the test,
 * which serves both as the stop condition and as the record of the order. The vehicle must be
 * named "driven", since the zones and the expected log line go by that name.
 */
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/waypoint_container.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

// On each checkpoint zone: counts the vehicle's entries and writes the order they came in.
class CheckpointZone final : public Component {
public:
    int index = 0;
    // Borrowed from the running test; set it before the scene steps, because an entry writes
    // through it.
    std::vector<int>* order = nullptr;
    int enters = 0;
    void on_trigger_enter(SceneObject& other) override {
        if (other.name() == "driven") {
            ++enters;
            // A second entry into the same zone is appended too, so repeats show up in the order
            // instead of being hidden.
            order->push_back(index);
        }
    }
};

struct CourseCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    VehicleSettings settings;
};

// The six-wheeler with a little less lock, as its long wheelbase wants on the course.
VehicleSettings six_by_six_on_course() {
    VehicleSettings s = testing::six_by_six();
    s.max_steer_degrees = 28.0F;
    return s;
}
VehicleSettings tanker() {
    VehicleSettings s;
    s.mass = 9000.0F;
    s.size = {2.5F, 2.2F, 9.0F};
    s.wheel_radius = 0.55F;
    s.top_speed = 16.0F;
    s.engine_force = 30000.0F;
    s.brake_force = 50000.0F;
    return s;
}

// Handling of the heavy, tall kind the content gives its vehicles (mass, box, wheels, top
// speed, engine, brakes, steering).
VehicleSettings heavy(float mass, glm::vec3 size, int wheels, float radius, float top, float engine,
                      float brake, float steer) {
    // Settings not assigned below keep the defaults of VehicleSettings.
    VehicleSettings s;
    s.mass = mass;
    s.size = size;
    s.wheel_count = wheels;
    s.wheel_radius = radius;
    s.top_speed = top;
    s.engine_force = engine;
    s.brake_force = brake;
    s.max_steer_degrees = steer;
    // Follows from the wheel count: the six-wheeled case drives all its wheels, the four-wheeled
    // ones do not.
    s.all_wheel_drive = wheels >= 6;
    return s;
}

// Both parameterised tests below share this fixture, so a vehicle added to the list has to pass
// the closed course and the hairpins.
class ComputerDriverCourse : public ::testing::TestWithParam<CourseCase> {};

// A closed course around a 90 x 60 m block with cut corners, eight checkpoint zones along
// it; the driver starts near the last waypoint and must collect every zone, in order,
// within a lap's time limit.
TEST_P(ComputerDriverCourse, CollectsEveryCheckpointOfAClosedCourseInOrder) {
    DrivingScene s;
    const std::vector<glm::vec3> route = {{0, 0, 30}, {10, 0, 45},  {45, 0, 50},  {80, 0, 45},  {90, 0, 30},
                                          {90, 0, 0}, {80, 0, -15}, {45, 0, -20}, {10, 0, -15}, {0, 0, 0}};
    SceneObject& container = s.t->create_object("Waypoints Container");
    for (std::size_t i = 0; i < route.size(); ++i) {
        container.create_child("waypoint " + std::to_string(i)).set_position(route[i]);
    }
    auto& waypoints = container.add_component<WaypointContainer>();

    const std::vector<glm::vec3> gates = {{0, 1, 15},   {27, 1, 49},  {63, 1, 49}, {90, 1, 15},
                                          {63, 1, -19}, {27, 1, -19}, {2, 1, -10}};
    std::vector<int> order;
    std::vector<CheckpointZone*> zones;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        SceneObject& z = s.t->create_object("checkpoint " + std::to_string(i));
        z.set_position(gates[i]);
        // Centred at height 1 and 4 tall, the zone spans heights -1 to 3 and 6 m to either side.
        // The first one starts at z = 9 and the last one ends at z = -4, which leaves a 9 m long
        // vehicle placed at z = 3 clear of both at the start.
        z.add_component<BoxCollider>(glm::vec3(12, 4, 12), true);
        auto& zone = z.add_component<CheckpointZone>();
        zone.index = static_cast<int>(i);
        zone.order = &order;
        zones.push_back(&zone);
    }

    VehicleBody& v = s.vehicle("driven", GetParam().settings, {0, 0, 3});
    auto& driver = v.object().add_component<ComputerDriver>();
    driver.set_waypoints(&waypoints);
    EXPECT_EQ(driver.waypoints(), &waypoints);

    // A lap is about 290 m: at 10-12 m/s about 30 s.
    const bool done = s.t.step_until([&] { return order.size() >= gates.size(); }, 60.0);
    // Must stop the test here: with fewer entries than gates, the loop below would index past the
    // end of the vector.
    ASSERT_TRUE(done) << "collected " << order.size() << " of " << gates.size() << "; at ("
                      << v.object().position().x << ", " << v.object().position().z << ")";
    for (std::size_t i = 0; i < gates.size(); ++i) {
        // Stepping ended once there were as many entries as gates, so a repeated zone takes a
        // later one's place: 0, 1, 1 fails at the third entry.
        EXPECT_EQ(order[i], static_cast<int>(i));
    }
    // One less than the route, because the run ends on entering the last zone, around (2, -10),
    // when the final waypoint at the origin may still lie ahead.
    EXPECT_GE(driver.waypoints_reached(), static_cast<int>(route.size()) - 1);
    // Upright on its wheels all the way.
    EXPECT_GT((v.object().rotation() * glm::vec3(0, 1, 0)).y, 0.8F);
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, ComputerDriverCourse,
    ::testing::Values(CourseCase{"truck", VehicleSettings{}},
                      CourseCase{"six_by_six", six_by_six_on_course()}, CourseCase{"tanker", tanker()},
                      CourseCase{"tall_tanker",
                                 heavy(8000, {2.5F, 3.2F, 9.0F}, 4, 0.55F, 22, 24000, 48000, 32)},
                      CourseCase{"tall_6x6", heavy(9000, {2.6F, 3.0F, 7.5F}, 6, 0.6F, 20, 30000, 54000, 30)},
                      CourseCase{"tall_jeep", heavy(1800, {1.8F, 1.9F, 4.0F}, 4, 0.4F, 30, 8000, 13000, 38)}),
    [](const auto& info) { return info.param.name; });

// Two straights joined by U-turns of about 15 m radius, twice round.
TEST_P(ComputerDriverCourse, TakesHairpinsRoundTwice) {
    DrivingScene s;
    // The straights run along x = 0 and x = 30, and a single waypoint at the top of each U-turn,
    // 15 m beyond the straights' ends, shapes the bend.
    const std::vector<glm::vec3> route = {{0, 0, 40}, {15, 0, 55},  {30, 0, 40},
                                          {30, 0, 0}, {15, 0, -15}, {0, 0, 0}};
    SceneObject& container = s.t->create_object("Waypoints Container");
    for (std::size_t i = 0; i < route.size(); ++i) {
        container.create_child("waypoint " + std::to_string(i)).set_position(route[i]);
    }
    auto& waypoints = container.add_component<WaypointContainer>();
    const std::vector<glm::vec3> gates = {{0, 1, 25}, {15, 1, 55}, {30, 1, 20}, {15, 1, -15}};
    std::vector<int> order;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        SceneObject& z = s.t->create_object("checkpoint " + std::to_string(i));
        z.set_position(gates[i]);
        z.add_component<BoxCollider>(glm::vec3(10, 4, 10), true);
        auto& zone = z.add_component<CheckpointZone>();
        zone.index = static_cast<int>(i);
        zone.order = &order;
    }
    VehicleBody& v = s.vehicle("driven", GetParam().settings, {0, 0, 3});
    auto& driver = v.object().add_component<ComputerDriver>();
    driver.set_waypoints(&waypoints);
    // Four gates twice round make eight entries.
    const bool done = s.t.step_until([&] { return order.size() >= 2 * gates.size(); }, 90.0);
    ASSERT_TRUE(done) << "collected " << order.size() << "; at (" << v.object().position().x << ", "
                      << v.object().position().z << ")";
    std::string seen;
    for (int i : order) {
        seen += std::to_string(i);
    }
    // Comparing one string checks count and order together and prints the whole sequence on
    // failure. It stays readable because the indices are single digits.
    EXPECT_EQ(seen, "01230123");
}

TEST(ComputerDriverCourse, BacksOutOfAWallAndGoesOn) {
    DrivingScene s;
    // The waypoint lies straight ahead beyond the end of a wall that the vehicle's right
    // front runs into.
    SceneObject& wall = s.t->create_object("wall");
    // Spans x from -15 to 1 and z from 11.5 to 12.5, so it blocks the straight line along x = 0
    // while its open end is only 1 m to the +X side.
    wall.set_position({-7, 1.5F, 12});
    wall.add_component<BoxCollider>(glm::vec3(16, 3, 1));
    SceneObject& container = s.t->create_object("Waypoints Container");
    container.create_child("beyond").set_position({0, 0, 30});
    container.create_child("back").set_position({0, 0, -30});
    auto& waypoints = container.add_component<WaypointContainer>();

    VehicleBody& v = s.vehicle("driven", VehicleSettings{}, {0, 0, 0});
    auto& driver = v.object().add_component<ComputerDriver>();
    driver.set_waypoints(&waypoints);
    bool recovered = false;
    const bool done = s.t.step_until(
        [&] {
            // Recovery is a passing state that may be over by the time the waypoint is reached, so
            // it is sampled on each check and remembered.
            recovered = recovered || driver.recovering();
            return driver.waypoints_reached() >= 1;
        },
        60.0);
    // Without this, a vehicle that slipped past the wall's end without getting stuck would pass
    // too.
    EXPECT_TRUE(recovered);
    EXPECT_TRUE(done) << "at (" << v.object().position().x << ", " << v.object().position().z << ")";
}

TEST(ComputerDriverCourse, AnOverturnedVehicleIsPutBackOnItsWheelsAndDrivesOn) {
    DrivingScene s;
    SceneObject& container = s.t->create_object("Waypoints Container");
    container.create_child("ahead").set_position({0, 0, 60});
    container.create_child("back").set_position({0, 0, -60});
    auto& waypoints = container.add_component<WaypointContainer>();
    VehicleBody& v = s.vehicle("driven", VehicleSettings{}, {0, 2, 0});
    // A half turn about Z flips the roof down but leaves the heading along +Z, so the first
    // waypoint is still straight ahead once the vehicle is righted.
    v.object().set_rotation(glm::angleAxis(glm::radians(180.0F), glm::vec3(0, 0, 1)));  // on its roof
    auto& driver = v.object().add_component<ComputerDriver>();
    driver.set_waypoints(&waypoints);
    s.t.step_seconds(2.0);
    // The height of the turned up vector is the cosine of the tilt: 1 when upright, -1 on the
    // roof. The 0.95 further down allows a lean of about 18 degrees.
    EXPECT_LT((v.object().rotation() * glm::vec3(0, 1, 0)).y, 0.0F);  // still on its roof
    s.t.step_seconds(3.0);
    // Together with the check before it, this puts the righting between 2 and 5 seconds after the
    // start; changing that delay or the message text means changing this test.
    EXPECT_TRUE(s.t.log().contains("VehicleBody on \"driven\": overturned; put back on its wheels"));
    s.t.step_seconds(3.0);
    EXPECT_GT((v.object().rotation() * glm::vec3(0, 1, 0)).y, 0.95F);
    // Being upright is not enough: within the last 3 seconds the driver must also have got the
    // vehicle moving forward again.
    EXPECT_GT(v.forward_speed(), 3.0F);
}

}  // namespace
}  // namespace convoy
