#include "layouts/course_guide.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"
#include "platform/world/minimap.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// A level as the level screen builds it (checkpoints, waypoints, a water zone with its
// mesh), a vehicle at the origin facing +Z with the guide, and the HUD it drives.
struct GuideScene {
    testing::TestEngine t;
    SceneObject* vehicle = nullptr;
    SceneObject* course = nullptr;
    SceneObject* arrow = nullptr;
    SceneObject* flash = nullptr;
    UiText* distance = nullptr;
    Minimap* map = nullptr;
    CourseGuide* guide = nullptr;

    GuideScene() {
        SceneObject& level = t->create_object("Level1");
        course = &level.create_child("checkPoints");
        course->create_child("checkPoint1").set_position({30.0F, 2.0F, 30.0F});
        course->create_child("checkPoint2").set_position({-40.0F, 2.0F, 0.0F});
        SceneObject& route = level.create_child("Waypoints Container");
        for (int i = 0; i < 3; ++i) {
            route.create_child("Waypoint" + std::to_string(i)).set_position({0.0F, 0.0F, 20.0F * i});
        }
        SceneObject& water = level.create_child("Water0");
        water.set_tag("water");
        water.set_position({50.0F, 0.0F, 10.0F});
        water.create_child("Mesh").set_local_scale({8.0F, 1.0F, 20.0F});
        arrow = &t->create_object("CheckpointArrow");
        distance = &t->create_object("CheckpointDistance").add_component<UiText>();
        map = &t->create_object("Minimap").add_component<Minimap>();
        flash = &t->create_object("PickupFlash");
        flash->add_component<Renderer>("glow");
        flash->set_active(false);
        vehicle = &t->create_object("vehicle");
        guide = &vehicle->add_component<CourseGuide>();
        guide->arrow = arrow;
        guide->distance = distance;
        guide->map = map;
        guide->flash = flash;
    }
    // The arrow's turn on the screen, radians counter-clockwise.
    [[nodiscard]] float arrow_turn() const {
        const glm::vec3 up = arrow->rotation() * glm::vec3{0.0F, 1.0F, 0.0F};
        return std::atan2(-up.x, up.y);
    }
};

TEST(CourseGuide, ArrowAndDistancePointToTheNextCheckpointFromTheVehiclesHeading) {
    GuideScene s;
    s.t.step_frames(1);
    // Ahead and to the right: the arrow turns clockwise by 45 degrees.
    EXPECT_NEAR(s.guide->bearing(), glm::radians(45.0F), 1e-3F);
    EXPECT_NEAR(s.arrow_turn(), glm::radians(-45.0F), 1e-3F);
    EXPECT_EQ(s.distance->text, "42 m");
    // Facing +X the same checkpoint lies ahead and to the left.
    s.vehicle->set_rotation(glm::angleAxis(glm::radians(90.0F), glm::vec3{0.0F, 1.0F, 0.0F}));
    s.t.step_frames(1);
    EXPECT_NEAR(s.guide->bearing(), glm::radians(-45.0F), 1e-3F);
    EXPECT_NEAR(s.arrow_turn(), glm::radians(45.0F), 1e-3F);
    // Once it is taken (the course removes it) the next one is guided to: behind, left.
    s.course->child(0)->destroy();
    s.t.step_frames(2);
    EXPECT_NEAR(std::abs(s.guide->bearing()), glm::radians(180.0F), 1e-3F);
    EXPECT_EQ(s.distance->text, "40 m");
    // With none left the arrow goes.
    s.course->child(0)->destroy();
    s.t.step_frames(2);
    EXPECT_FALSE(s.arrow->active_self());
    EXPECT_EQ(s.distance->text, "");
}

TEST(CourseGuide, MapShowsTheRoadTheCheckpointsLeftTheWaterAndTheVehicle) {
    GuideScene s;
    s.vehicle->set_position({5.0F, 1.0F, 7.0F});
    s.t.step_frames(1);
    ASSERT_EQ(s.map->road.size(), 3U);
    EXPECT_EQ(s.map->road[2], glm::vec3(0.0F, 0.0F, 40.0F));
    ASSERT_EQ(s.map->checkpoints.size(), 2U);
    EXPECT_EQ(s.map->checkpoints[0], glm::vec3(30.0F, 2.0F, 30.0F));
    EXPECT_EQ(s.map->first_number, 1);
    ASSERT_EQ(s.map->water.size(), 1U);
    EXPECT_EQ(s.map->water[0].size, glm::vec3(8.0F, 1.0F, 20.0F));
    EXPECT_TRUE(s.map->show_vehicle);
    EXPECT_EQ(s.map->vehicle, glm::vec3(5.0F, 1.0F, 7.0F));
    s.course->child(0)->destroy();
    s.t.step_frames(2);
    ASSERT_EQ(s.map->checkpoints.size(), 1U);
    EXPECT_EQ(s.map->checkpoints[0], glm::vec3(-40.0F, 2.0F, 0.0F));
}

}  // namespace
}  // namespace convoy
