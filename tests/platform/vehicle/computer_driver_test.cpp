#include "platform/vehicle/computer_driver.h"

#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/vehicle/waypoint_container.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// A container with waypoints at `points`, and a driver object.
struct Course {
    TestEngine t;
    WaypointContainer* container = nullptr;
    ComputerDriver* driver = nullptr;
    explicit Course(const std::vector<glm::vec3>& points) {
        SceneObject& c = t->create_object("Waypoints Container");
        for (std::size_t i = 0; i < points.size(); ++i) {
            c.create_child("wp" + std::to_string(i)).set_position(points[i]);
        }
        container = &c.add_component<WaypointContainer>();
        driver = &t->create_object("car").add_component<ComputerDriver>();
        driver->set_waypoints(container);
    }
};

TEST(WaypointContainer, ChildrenInOrderAreTheWaypoints) {
    Course c({{0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
    ASSERT_EQ(c.container->size(), 3U);
    EXPECT_EQ(c.container->point(1), glm::vec3(10, 0, 10));
    EXPECT_EQ(c.container->point(4), glm::vec3(10, 0, 10));  // the course is closed
    EXPECT_EQ(c.container->nearest({9, 0, 1}), 2U);
    EXPECT_EQ(c.container->points().size(), 3U);
}

TEST(WaypointContainer, PointsAreReadAgainAtEachAskAfterTheLayoutMovesOrAddsWaypoints) {
    Course c({{0, 0, 10}, {10, 0, 10}});
    EXPECT_EQ(c.container->points(), (std::vector<glm::vec3>{{0, 0, 10}, {10, 0, 10}}));
    c.container->object().child(0)->set_position({1, 2, 3});
    c.container->object().create_child("wp2").set_position({5, 0, 5});
    EXPECT_EQ(c.container->points(), (std::vector<glm::vec3>{{1, 2, 3}, {10, 0, 10}, {5, 0, 5}}));
    c.container->object().child(2)->destroy();
    c.t.step_frames(1);
    EXPECT_EQ(c.container->points(), (std::vector<glm::vec3>{{1, 2, 3}, {10, 0, 10}}));
}

TEST(ComputerDriver, HandsOverAndForgetsADestroyedCourse) {
    Course c({{0, 0, 10}});
    EXPECT_EQ(c.driver->waypoints(), c.container);
    EXPECT_TRUE(c.driver->has_course());
    c.container->object().destroy();
    c.t.step_frames(1);
    EXPECT_EQ(c.driver->waypoints(), nullptr);
    DrivingInput in = c.driver->drive(DriverView{}, 1.0 / 60.0);
    EXPECT_EQ(in.throttle, 0.0F);
    EXPECT_EQ(in.steer, 0.0F);
}

// Steering goes toward the waypoint: +X is the vehicle's right when it faces +Z.
struct SteerCase {
    glm::vec3 waypoint;
    glm::vec3 forward;
    float expected_sign;
};

class ComputerDriverSteer : public ::testing::TestWithParam<SteerCase> {};

TEST_P(ComputerDriverSteer, TurnsTowardTheWaypoint) {
    const SteerCase& sc = GetParam();
    Course c({sc.waypoint, sc.waypoint + glm::vec3(0, 0, 50)});
    DriverView view;
    view.forward = sc.forward;
    DrivingInput in = c.driver->drive(view, 1.0 / 60.0);
    if (sc.expected_sign == 0.0F) {
        EXPECT_NEAR(in.steer, 0.0F, 1e-4F);
    } else {
        EXPECT_GT(in.steer * sc.expected_sign, 0.1F);
    }
    EXPECT_GT(in.throttle, 0.0F);
}

INSTANTIATE_TEST_SUITE_P(
    Headings, ComputerDriverSteer,
    ::testing::Values(SteerCase{{0, 0, 30}, {0, 0, 1}, 0.0F}, SteerCase{{20, 0, 30}, {0, 0, 1}, 1.0F},
                      SteerCase{{-20, 0, 30}, {0, 0, 1}, -1.0F}, SteerCase{{30, 0, 0}, {0, 0, -1}, -1.0F},
                      SteerCase{{0, 0, 30}, {1, 0, 0}, -1.0F}),
    [](const auto& info) {
        return std::to_string(info.index) + (info.param.expected_sign > 0   ? "_right"
                                             : info.param.expected_sign < 0 ? "_left"
                                                                            : "_straight");
    });

TEST(ComputerDriver, AdvancesPastReachedWaypointsAndLoops) {
    Course c({{0, 0, 2}, {0, 0, 40}, {40, 0, 40}});
    DriverView view;  // at the origin: the first waypoint is within reach
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 1U);
    view.position = {20, 0, 40};  // the second is not within reach yet
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 1U);
    view.position = {1, 0, 39};
    (void)c.driver->drive(view, 1.0 / 60.0);
    view.position = {39, 0, 41};
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 0U);  // past the last one, back to the first
    EXPECT_EQ(c.driver->waypoints_reached(), 3);
}

TEST(ComputerDriver, AWaypointPassedWideCountsButOneFarAwayDoesNot) {
    // The leg to waypoint 1 runs along +Z from waypoint 0.
    Course c({{0, 0, 0}, {0, 0, 40}, {40, 0, 40}});
    DriverView view;
    view.position = {0, 0, 1};
    (void)c.driver->drive(view, 1.0 / 60.0);
    ASSERT_EQ(c.driver->target_index(), 1U);
    view.position = {8, 0, 38};  // 8 m off to the side, not yet past it
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 1U);
    view.position = {8, 0, 42};  // past it, 8 m wide
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 2U);
    view.position = {60, 0, 80};  // past waypoint 2's line, but far from it
    (void)c.driver->drive(view, 1.0 / 60.0);
    EXPECT_EQ(c.driver->target_index(), 2U);
}

TEST(ComputerDriver, BrakesBeforeASharpTurn) {
    // Driving at 14 m/s, 15 m before a waypoint where the course turns back.
    Course c({{0, 0, 20}, {0, 0, -30}});
    DriverView view;
    view.forward_speed = 14.0F;
    DrivingInput in = c.driver->drive(view, 1.0 / 60.0);
    EXPECT_GT(in.brake, 0.0F);
    EXPECT_EQ(in.throttle, 0.0F);
}

// A road of waypoints 12 m apart: straight north for 300 m, then a bend of `bend_degrees`
// to the east, then straight on. The driver may go 25 m/s.
std::vector<glm::vec3> road_with_a_bend(float bend_degrees) {
    std::vector<glm::vec3> points;
    for (int i = 1; i <= 25; ++i) {
        points.emplace_back(0.0F, 0.0F, 12.0F * static_cast<float>(i));
    }
    const float a = glm::radians(bend_degrees);
    for (int i = 1; i <= 25; ++i) {
        points.emplace_back(12.0F * static_cast<float>(i) * std::sin(a), 0.0F,
                            300.0F + 12.0F * static_cast<float>(i) * std::cos(a));
    }
    return points;
}

struct SpeedCase {
    const char* name;
    float bend_degrees;
    float z;      // where the vehicle is on the straight, heading north
    float speed;  // m/s
    bool speeds_up;
    bool brakes;
};

// Up to its cruise speed on the straight, whatever the speed the course ends at; braking
// in time for a sharp bend ahead, and not for one it can take as it goes.
TEST(ComputerDriver, DrivesAsFastAsTheBendsAheadAllow) {
    const std::vector<SpeedCase> cases = {
        {"far from a sharp bend, at 20 m/s", 90.0F, 30.0F, 20.0F, true, false},
        {"far from a sharp bend, near cruise", 90.0F, 30.0F, 23.5F, true, false},
        {"40 m before a sharp bend, at 20 m/s", 90.0F, 260.0F, 20.0F, false, true},
        {"40 m before a sharp bend, at 4 m/s", 90.0F, 260.0F, 4.0F, true, false},
        {"40 m before a gentle bend, at 15 m/s", 10.0F, 260.0F, 15.0F, true, false},
        {"40 m before a gentle bend, at 24 m/s", 10.0F, 260.0F, 24.0F, false, true},
    };
    for (const SpeedCase& sc : cases) {
        Course c(road_with_a_bend(sc.bend_degrees));
        c.driver->cruise_speed = 25.0F;
        c.driver->planned_deceleration = 3.0F;
        c.driver->cornering_acceleration = 4.0F;
        DriverView view;
        view.forward_speed = sc.speed;
        // Along the road to the place, so that the waypoints behind count as reached.
        for (float z = 0.0F; z < sc.z; z += 4.0F) {
            view.position = {0.0F, 0.0F, z};
            (void)c.driver->drive(view, 1.0 / 60.0);
        }
        view.position = {0.0F, 0.0F, sc.z};
        DrivingInput in;
        for (int frame = 0; frame < 3; ++frame) {
            in = c.driver->drive(view, 1.0 / 60.0);
        }
        EXPECT_EQ(in.throttle > 0.0F, sc.speeds_up) << sc.name;
        EXPECT_EQ(in.brake > 0.0F, sc.brakes) << sc.name;
    }
}

TEST(ComputerDriver, BacksOffWhenStuckThenDrivesOnAgain) {
    Course c({{10, 0, 30}, {10, 0, 80}});
    c.driver->stuck_seconds = 1.0F;
    c.driver->reverse_seconds = 0.5F;
    DriverView view;  // pressing on, not moving
    const double dt = 0.1;
    DrivingInput in;
    for (int i = 0; i < 10; ++i) {
        in = c.driver->drive(view, dt);
    }
    EXPECT_TRUE(c.driver->recovering());
    in = c.driver->drive(view, dt);
    EXPECT_EQ(in.brake, 1.0F);
    EXPECT_EQ(in.throttle, 0.0F);
    EXPECT_LT(in.steer, 0.0F);  // wheels turned away from the waypoint on the right
    for (int i = 0; i < 5; ++i) {
        in = c.driver->drive(view, dt);
    }
    // Then on, with the wheels turned the other way, round the obstacle.
    EXPECT_TRUE(c.driver->recovering());
    EXPECT_GT(in.steer, 0.9F);
    EXPECT_GE(in.throttle, 0.5F);
    for (int i = 0; i < 5; ++i) {
        in = c.driver->drive(view, dt);
    }
    EXPECT_FALSE(c.driver->recovering());
    EXPECT_GT(in.throttle, 0.0F);
    EXPECT_EQ(c.driver->recoveries(), 1);
}

TEST(ComputerDriver, ATargetDeadAheadIsTriedFromEitherSideInTurn) {
    Course c({{0, 0, 30}, {0, 0, 80}});
    c.driver->stuck_seconds = 0.2F;
    c.driver->reverse_seconds = 0.2F;
    DriverView view;
    std::vector<float> reverse_steers;
    bool was = false;
    for (int i = 0; i < 60 && reverse_steers.size() < 2; ++i) {
        DrivingInput in = c.driver->drive(view, 0.05);
        if (in.brake == 1.0F && !was) {
            reverse_steers.push_back(in.steer);
        }
        was = in.brake == 1.0F;
    }
    ASSERT_EQ(reverse_steers.size(), 2U);
    EXPECT_EQ(reverse_steers[0], -reverse_steers[1]);
}

}  // namespace
}  // namespace convoy
