#include "platform/render/minimap_painter.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/world/minimap.h"

namespace convoy {
namespace {

TEST(MinimapFrame, FitsTheCourseInsideTheRectNorthUpWithOneScale) {
    Minimap map;
    map.road = {{0.0F, 0.0F, 0.0F}, {100.0F, 0.0F, 0.0F}, {100.0F, 0.0F, 300.0F}};
    map.water = {MinimapZone{{-20.0F, 0.0F, 150.0F}, {10.0F, 1.0F, 40.0F}, 0.0F}};
    const ScreenRect rect{{1000.0F, 100.0F}, {1200.0F, 300.0F}};
    const MinimapFrame frame(map, rect);
    for (glm::vec3 p : {glm::vec3{0.0F}, glm::vec3{100.0F, 0.0F, 300.0F}, glm::vec3{-25.0F, 0.0F, 170.0F}}) {
        const glm::vec2 at = frame.at(p);
        EXPECT_TRUE(rect.contains(at)) << p.x << "," << p.z;
    }
    // North is up, east is right, and the scale is the same both ways.
    const glm::vec2 origin = frame.at({0.0F, 0.0F, 0.0F});
    const glm::vec2 north = frame.at({0.0F, 0.0F, 100.0F});
    const glm::vec2 east = frame.at({100.0F, 0.0F, 0.0F});
    EXPECT_LT(north.y, origin.y);
    EXPECT_NEAR(north.x, origin.x, 1e-3F);
    EXPECT_GT(east.x, origin.x);
    EXPECT_NEAR(origin.y - north.y, east.x - origin.x, 1e-3F);
    // The taller extent (345 m) fills most of the height.
    EXPECT_GT(frame.scale() * 345.0F, 0.8F * 200.0F);
}

TEST(MinimapFrame, AnEmptyOrTinyCourseStillGetsAFiniteScale) {
    const ScreenRect rect{{0.0F, 0.0F}, {100.0F, 100.0F}};
    const MinimapFrame empty(Minimap{}, rect);
    EXPECT_TRUE(std::isfinite(empty.scale()));
    EXPECT_TRUE(rect.contains(empty.at(glm::vec3{0.0F})));
}

// Driving away from the course, at every distance out in every direction: on the course the
// window is the course's own; off it the vehicle's arrow stays inside the map, and far off
// it sits in the middle, at the same scale as on the course.
TEST(MinimapFrame, AVehicleOffTheCourseMovesTheWindowWithItAtTheSameScale) {
    Minimap map;
    map.road = {{0.0F, 0.0F, 0.0F}, {100.0F, 0.0F, 0.0F}, {100.0F, 0.0F, 300.0F}};
    const ScreenRect rect{{1000.0F, 100.0F}, {1200.0F, 300.0F}};
    const MinimapFrame course(map, rect);
    map.show_vehicle = true;
    map.vehicle = {50.0F, 0.0F, 100.0F};
    const MinimapFrame on(map, rect);
    EXPECT_EQ(on.at(glm::vec3{0.0F}), course.at(glm::vec3{0.0F}));
    EXPECT_EQ(on.scale(), course.scale());
    const glm::vec2 middle = (rect.min + rect.max) * 0.5F;
    for (const glm::vec3 way : {glm::vec3{-1.0F, 0.0F, 0.0F}, glm::vec3{1.0F, 0.0F, 0.0F},
                                glm::vec3{0.0F, 0.0F, -1.0F}, glm::vec3{0.7F, 0.0F, 0.7F}}) {
        for (float out = 0.0F; out <= 2000.0F; out += 10.0F) {
            map.vehicle = glm::vec3{50.0F, 0.0F, 150.0F} + way * (150.0F + out);
            const MinimapFrame frame(map, rect);
            EXPECT_TRUE(rect.contains(frame.at(map.vehicle))) << way.x << "," << way.z << " out " << out;
            EXPECT_EQ(frame.scale(), course.scale());
        }
        const MinimapFrame far(map, rect);
        EXPECT_LT(glm::length(far.at(map.vehicle) - middle), 0.01F) << way.x << "," << way.z;
    }
}

}  // namespace
}  // namespace convoy
