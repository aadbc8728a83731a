#include "game/level/vehicle_recovery.h"

#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace convoy {
namespace {

struct WatchCase {
    const char* name;
    float speed;  // m/s
    float up;     // 1 upright, 0 on its side
    bool off_road;
    bool pressing;
    bool stuck_after_2s;
};

// Stuck means still for 2 s, and either tilted past 60 degrees or wedged off the road
// while the controls press on; anything else keeps it free.
TEST(StuckWatch, StillForTwoSecondsTiltedOrWedgedOffTheRoad) {
    const std::vector<WatchCase> cases = {
        {"on its side", 0.2F, 0.0F, false, false, true},
        {"on its roof", 0.0F, -1.0F, false, false, true},
        {"tilted 65 degrees", 0.5F, 0.42F, false, false, true},
        {"tilted 55 degrees", 0.5F, 0.57F, false, false, false},
        {"sliding on its side", 1.5F, 0.0F, false, false, false},
        {"wedged off the road, pressing", 0.3F, 1.0F, true, true, true},
        {"parked off the road", 0.3F, 1.0F, true, false, false},
        {"pressing on the road", 0.3F, 1.0F, false, true, false},
        {"driving off the road", 3.0F, 1.0F, true, true, false},
    };
    for (const WatchCase& c : cases) {
        StuckWatch w;
        for (int frame = 0; frame < 119; ++frame) {
            EXPECT_FALSE(w.update(1.0 / 60.0, c.speed, c.up, c.off_road, c.pressing)) << c.name << " early";
        }
        w.update(1.0 / 60.0, c.speed, c.up, c.off_road, c.pressing);
        w.update(1.0 / 60.0, c.speed, c.up, c.off_road, c.pressing);
        EXPECT_EQ(w.stuck(), c.stuck_after_2s) << c.name;
    }
}

TEST(StuckWatch, AMomentOfMovingOrFrozenTimeDoesNotCountAsStill) {
    StuckWatch w;
    for (int frame = 0; frame < 100; ++frame) {
        w.update(1.0 / 60.0, 0.1F, 0.0F, false, false);
    }
    w.update(1.0 / 60.0, 2.0F, 0.0F, false, false);  // a lurch starts the count again
    for (int frame = 0; frame < 100; ++frame) {
        w.update(1.0 / 60.0, 0.1F, 0.0F, false, false);
        w.update(0.0, 0.1F, 0.0F, false, false);  // a paused frame adds nothing
    }
    EXPECT_FALSE(w.stuck());
    for (int frame = 0; frame < 30; ++frame) {
        w.update(1.0 / 60.0, 0.1F, 0.0F, false, false);
    }
    EXPECT_TRUE(w.stuck());
    w.reset();
    EXPECT_FALSE(w.stuck());
}

// A course shaped as an L that comes back: (0,0) -> (0,100) -> (100,100) -> back to the start.
TEST(NearestRoadPlace, ThePathsNearestPointFacesAlongTheCourse) {
    const std::vector<glm::vec3> course = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}};
    auto place = nearest_road_place(course, {7.0F, 3.0F, 40.0F});
    ASSERT_TRUE(place);
    EXPECT_NEAR(glm::distance(place->point, glm::vec3(0, 0, 40)), 0.0F, 1e-4F);
    EXPECT_NEAR(glm::distance(place->heading, glm::vec3(0, 0, 1)), 0.0F, 1e-4F);
    EXPECT_EQ(place->next_waypoint, 1U);
    EXPECT_NEAR(place->distance, 7.0F, 1e-4F);
    // Beyond the corner: on the second leg, facing +X.
    place = nearest_road_place(course, {60.0F, 0.0F, 104.0F});
    ASSERT_TRUE(place);
    EXPECT_NEAR(glm::distance(place->point, glm::vec3(60, 0, 100)), 0.0F, 1e-4F);
    EXPECT_NEAR(glm::distance(place->heading, glm::vec3(1, 0, 0)), 0.0F, 1e-4F);
    EXPECT_EQ(place->next_waypoint, 2U);
    // The closing leg runs back to the first waypoint.
    place = nearest_road_place(course, {52.0F, 0.0F, 48.0F});
    ASSERT_TRUE(place);
    EXPECT_EQ(place->next_waypoint, 0U);
    EXPECT_FALSE(nearest_road_place({}, {0, 0, 0}));
    place = nearest_road_place({{5, 0, 5}}, {0, 0, 0});
    ASSERT_TRUE(place);
    EXPECT_EQ(place->point, glm::vec3(5, 0, 5));
}

// A course that comes back beside itself, 10 m apart: out along x = 0, back along x = 10.
// Near a driver's target only the legs around it count, so a driver on its way back is put
// on the way back, though the way out is nearer.
TEST(NearestRoadPlace, NearADriversTargetOnlyTheLegsAroundItCount) {
    std::vector<glm::vec3> course;
    for (int z = 0; z <= 100; z += 20) {
        course.emplace_back(0.0F, 0.0F, static_cast<float>(z));
    }
    for (int z = 100; z >= 0; z -= 20) {
        course.emplace_back(10.0F, 0.0F, static_cast<float>(z));
    }
    const glm::vec3 between{4.0F, 0.0F, 50.0F};
    auto anywhere = nearest_road_place(course, between);
    ASSERT_TRUE(anywhere);
    EXPECT_NEAR(anywhere->point.x, 0.0F, 1e-4F);
    EXPECT_GT(anywhere->heading.z, 0.99F);
    const std::size_t back_at_40 = 9;  // (10, 0, 40)
    auto near_target = nearest_road_place(course, between, back_at_40);
    ASSERT_TRUE(near_target);
    EXPECT_NEAR(near_target->point.x, 10.0F, 1e-4F);
    EXPECT_LT(near_target->heading.z, -0.99F);
    EXPECT_EQ(near_target->next_waypoint, back_at_40);
}

}  // namespace
}  // namespace convoy
