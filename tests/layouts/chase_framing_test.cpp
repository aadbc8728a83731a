#include "layouts/chase_framing.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "layouts/cargo_hitch.h"
#include "layouts/content/content_loader.h"
#include "layouts/vehicle_looks.h"
#include "platform/engine/camera.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/scene_renderer.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/waypoint_container.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

constexpr float kPi = 3.14159265F;

// The chase camera stands clear behind and above every vehicle of the content (and the
// cargo truck's trailer), and aims above the roof so the vehicle sits below the middle of
// the picture, in its lower part, with the road ahead in view.
TEST(ChaseSettings, FramesEachVehicleLowInThePictureFromBehindItAndItsTrailer) {
    const struct {
        float length;
        float height;
        float trailer;
    } vehicles[] = {
        {9.0F, 3.2F, 0.0F}, {7.5F, 3.0F, 0.0F}, {4.9F, 1.9F, 0.0F}, {4.0F, 1.9F, 0.0F}, {6.5F, 3.2F, 10.0F}};
    constexpr float kHalfFieldOfView = 30.0F;  // the camera's 60 degrees
    for (const auto& v : vehicles) {
        const ChaseSettings s = chase_settings(v.length, v.height, v.trailer);
        // The target is the roof's centre; behind the rear (and the trailer's), above the roof.
        EXPECT_GT(s.distance, v.length * 0.5F + v.trailer + 3.0F) << v.length;
        EXPECT_GT(s.height, 2.0F) << v.length;
        const float aim = std::atan2(s.height - s.look_height, s.distance);
        const float roof = std::atan2(s.height, s.distance);
        const float below_middle = (roof - aim) * 180.0F / 3.14159265F;
        EXPECT_GT(below_middle, 0.25F * kHalfFieldOfView)
            << v.length << ": the vehicle sits below the middle";
        EXPECT_LT(below_middle, 0.8F * kHalfFieldOfView) << v.length << ": and stays in the picture";
    }
}

// The shipped cargo truck and its trailer on a flat world, as the level screen builds them,
// driven by the computer through a hairpin: 60 m north, a half turn of 18 m radius, 60 m
// back south. The driving camera follows it with the chase view.
struct HairpinRun {
    testing::TestEngine t;
    SceneObject* truck = nullptr;
    SceneObject* trailer = nullptr;
    SceneObject* camera = nullptr;
    CameraController* chase = nullptr;

    HairpinRun() {
        PhysicsWorld::install(t.engine());
        SceneObject& ground = t->create_object("ground");
        ground.set_position({0.0F, -0.5F, 0.0F});
        ground.add_component<BoxCollider>(glm::vec3(800.0F, 1.0F, 800.0F));

        const ContentLoad content = load_content(default_assets_dir());
        EXPECT_TRUE(content.ok());
        const VehicleContent& v = content.content.vehicles.at(4);
        const VehicleSettings s = vehicle_settings_of(v);
        truck = &t->create_object(v.name);
        truck->set_position({0.0F, s.size.y * 0.5F + s.suspension_rest_length + s.wheel_radius, 0.0F});
        truck->add_component<VehicleBody>(s).player_controlled = false;
        dress_vehicle(*truck, v.model, v.paint, s);
        truck->create_child("CameraTarget").set_local_position({0.0F, s.size.y * 0.5F, 0.0F});

        trailer = &t->create_object("cargoTrailer");
        trailer->set_active(false);
        trailer->add_component<VehicleBody>(trailer_settings_of(*v.trailer)).player_controlled = false;
        dress_vehicle(*trailer, VehicleLook::kCargoTrailer, v.paint, trailer_settings_of(*v.trailer));
        auto& hitch = truck->add_component<CargoHitch>();
        hitch.trailer = trailer;
        hitch.break_force = std::numeric_limits<float>::infinity();

        SceneObject& route = t->create_object("route");
        auto add = [&route](glm::vec3 p) {
            route.create_child("Waypoint" + std::to_string(route.child_count())).set_position(p);
        };
        constexpr float kRadius = 18.0F;
        for (float z = 10.0F; z <= 60.0F; z += 10.0F) {
            add({0.0F, 0.0F, z});
        }
        for (int k = 1; k < 8; ++k) {
            const float a = kPi * static_cast<float>(k) / 8.0F;
            add({kRadius - kRadius * std::cos(a), 0.0F, 60.0F + kRadius * std::sin(a)});
        }
        for (float z = 60.0F; z >= -20.0F; z -= 10.0F) {
            add({2.0F * kRadius, 0.0F, z});
        }
        auto& course = route.add_component<WaypointContainer>();
        auto& driver = truck->add_component<ComputerDriver>();
        driver.cruise_speed = 10.0F;
        driver.set_waypoints(&course);

        camera = &t->create_object("DrivingCamera");
        camera->add_component<Camera>();
        camera->add_component<DrivingCamera>().set_target(truck->find_child("CameraTarget"));
        chase = &camera->add_component<CameraController>();
        camera->add_component<ChaseFraming>();
    }
};

// Where a world point lands on a 16:9 picture of the camera, in normalised device
// coordinates (-1..1 across and up when in the picture), and how far in front it is.
glm::vec3 on_picture(Engine& e, glm::vec3 p) {
    const ViewSetup v = view_setup(e, 16.0F / 9.0F);
    const glm::vec4 c = v.projection * v.view * glm::vec4{p, 1.0F};
    return {c.x / c.w, c.y / c.w, c.w};
}

// Corners of a drawn part's unit box, in world space.
std::vector<glm::vec3> corners_of(const SceneObject& part) {
    std::vector<glm::vec3> out;
    const glm::mat4 m = world_matrix_of(part);
    for (int c = 0; c < 8; ++c) {
        out.emplace_back(m *
                         glm::vec4{c & 1 ? 0.5F : -0.5F, c & 2 ? 0.5F : -0.5F, c & 4 ? 0.5F : -0.5F, 1.0F});
    }
    return out;
}

// True when the segment from `a` to `b` passes through the box of `size` centred on `box`.
bool crosses(const SceneObject& box, glm::vec3 size, glm::vec3 a, glm::vec3 b) {
    const glm::quat inv = glm::inverse(box.rotation());
    const glm::vec3 p = inv * (a - box.position());
    const glm::vec3 d = inv * (b - a);
    float t0 = 0.0F;
    float t1 = 1.0F;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = size[axis] * 0.5F;
        if (std::abs(d[axis]) < 1e-6F) {
            if (std::abs(p[axis]) > half) {
                return false;
            }
            continue;
        }
        float near = (-half - p[axis]) / d[axis];
        float far = (half - p[axis]) / d[axis];
        if (near > far) {
            std::swap(near, far);
        }
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

TEST(ChaseFraming, CargoTruckCabAndTrailerStayInThePictureThroughAHairpin) {
    HairpinRun run;
    run.t.step_frames(2);
    run.chase->set_enabled(true);
    const SceneObject* cab = run.truck->find_child("Body")->find_child("Cab");
    const SceneObject* tail = run.trailer->find_child("Body")->find_child("Tarpaulin");
    ASSERT_NE(cab, nullptr);
    ASSERT_NE(tail, nullptr);
    const glm::vec3 trailer_size = run.trailer->get_component<VehicleBody>()->settings.size;
    float turned = 0.0F;
    glm::vec3 last_heading = run.truck->forward();
    int frames = 0;
    int cab_hidden = 0;
    // Until the truck has come round and headed back south past its start line.
    while (frames < 60 * 40 && !(turned > 2.8F && run.truck->position().z < 20.0F)) {
        run.t.step_frames(1);
        ++frames;
        const glm::vec3 heading = run.truck->forward();
        turned += std::abs(std::asin(std::clamp(glm::cross(last_heading, heading).y, -1.0F, 1.0F)));
        last_heading = heading;
        for (const SceneObject* part : {cab, tail}) {
            for (const glm::vec3& corner : corners_of(*part)) {
                const glm::vec3 at = on_picture(run.t.engine(), corner);
                ASSERT_GT(at.z, 0.5F) << part->name() << " behind the camera at frame " << frames;
                ASSERT_LE(std::abs(at.x), 1.0F) << part->name() << " off the picture at frame " << frames;
                ASSERT_LE(std::abs(at.y), 1.0F) << part->name() << " off the picture at frame " << frames;
            }
        }
        // The cab's roof is seen over the trailer, not through it.
        const glm::vec3 roof = world_matrix_of(*cab) * glm::vec4{0.0F, 0.5F, 0.0F, 1.0F};
        cab_hidden += crosses(*run.trailer, trailer_size, run.camera->position(), roof) ? 1 : 0;
    }
    EXPECT_GT(turned, 2.8F) << "the truck came round the hairpin in " << frames << " frames";
    EXPECT_LT(run.truck->position().z, 20.0F);
    EXPECT_EQ(cab_hidden, 0);
}

TEST(ChaseFraming, ViewControlSwitchesToTheCabAndBack) {
    HairpinRun run;
    auto& input = run.t->services().set(std::make_unique<DrivingInput>());
    run.t.step_frames(2);
    run.t.step_seconds(3.0);
    const SceneObject* eye = run.truck->find_child("CabEye");
    ASSERT_NE(eye, nullptr);
    EXPECT_GT(glm::distance(run.camera->position(), eye->position()), 5.0F);
    input.view = true;
    input.view_pressed = true;
    run.t.step_frames(1);
    input.view_pressed = false;
    run.t.step_frames(1);
    EXPECT_TRUE(run.chase->cab_view);
    EXPECT_LT(glm::distance(run.camera->position(), eye->position()), 0.3F);
    EXPECT_GT(glm::dot(run.camera->forward(), run.truck->forward()), 0.9F);
    input.camera = true;  // looking back from the cab
    run.t.step_frames(1);
    EXPECT_LT(glm::dot(run.camera->forward(), run.truck->forward()), -0.9F);
    input.camera = false;
    input.view_pressed = true;
    run.t.step_frames(1);
    EXPECT_FALSE(run.chase->cab_view);
    EXPECT_GT(glm::distance(run.camera->position(), eye->position()), 5.0F);
}

}  // namespace
}  // namespace convoy
