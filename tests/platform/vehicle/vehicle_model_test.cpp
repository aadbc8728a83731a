/*
 * Checks that the drawn vehicle follows the simulated one: wheel positions from the physics, lamps
 * from the pedals and paint from the state of the body. The scene gives the model a child object
 * whose renderer is a plain tint box. That box is not drawn itself, but its colour tells the model
 * when to char, and the drawn parts hang below it.
 */
#include "platform/vehicle/vehicle_model.h"

#include <gtest/gtest.h>

#include "platform/engine/renderer.h"
#include "platform/physics/raycast_wheels.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

struct ModelledVehicle {
    DrivingScene scene;
    VehicleBody* body = nullptr;
    SceneObject* paint = nullptr;
    VehicleModel* model = nullptr;
    ModelledVehicle() {
        body = &scene.vehicle("driven", testing::six_by_six());
        paint = &body->object().create_child("Body");
        paint->add_component<Renderer>("box", glm::vec4{1.0F});
        model = &body->object().add_component<VehicleModel>();
        model->look = VehicleLook::kSixBySix;
        model->paint = glm::vec3{0.25F, 0.33F, 0.2F};
        model->body = paint;
    }
    // Gives null both when no child has that name and when the child has no renderer, so the tests
    // assert the result before using it.
    [[nodiscard]] Renderer* part(const std::string& name) const {
        SceneObject* o = paint->find_child(name);
        return o != nullptr ? o->get_component<Renderer>() : nullptr;
    }
};

// The drawn wheels stand where the physics has them (so the springs' travel shows), the
// brake lights glow while braking, and a blackened body chars the paint.
TEST(VehicleModel, WheelsFollowThePhysicsLampsThePedalsAndABlackenedBodyChars) {
    ModelledVehicle v;
    v.scene.t.step_seconds(1.0);
    const RaycastWheels* physics = v.body->wheels();
    ASSERT_NE(physics, nullptr);
    ASSERT_EQ(v.model->wheels().size(), 6U);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_LT(glm::distance(v.model->wheels()[i]->position(), physics->wheel_position(i)), 1e-3F) << i;
    }
    EXPECT_FALSE(v.paint->get_component<Renderer>()->enabled()) << "the tint box is not drawn";
    Renderer* brake = v.part("BrakeLightL");
    ASSERT_NE(brake, nullptr);
    // Copied by value before any braking, as the reference for the lit colour.
    const glm::vec4 off = brake->material_color;
    DrivingInput go;
    go.throttle = 1.0F;
    v.body->hold_input(go);
    // Gets the vehicle rolling first, so the brake input really slows it instead of backing it up
    // from a standstill.
    v.scene.t.step_seconds(2.0);
    DrivingInput stop;
    stop.brake = 1.0F;
    v.body->hold_input(stop);
    v.scene.t.step_frames(3);
    EXPECT_GT(brake->material_color.r, off.r + 0.3F) << "brake lights on";

    Renderer* cab = v.part("Cab");
    ASSERT_NE(cab, nullptr);
    const glm::vec4 painted = cab->material_color;
    EXPECT_EQ(painted, glm::vec4(v.model->paint, 1.0F)) << "the cab is in the model's paint";
    // Blackens the hidden tint box, not the cab; the model must pass this on to its parts in the
    // next frame.
    v.paint->get_component<Renderer>()->material_color = {0.0F, 0.0F, 0.0F, 1.0F};
    v.scene.t.step_frames(1);
    EXPECT_TRUE(v.model->charred());
    // The paint's green is 0.33, so the charred cab must be below 0.33 * 0.3 = 0.099.
    EXPECT_LT(cab->material_color.g, painted.g * 0.3F);
}

}  // namespace
}  // namespace convoy
