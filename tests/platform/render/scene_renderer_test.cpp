/*
 * Checks the renderer's camera choice, world matrices and view setup as plain calculations,
 * without drawing anything. Each test builds a small scene in a fresh engine, asks for a camera,
 * matrix or view, and compares the result with positions worked out from the scene. The view tests
 * multiply points by view and projection and examine where they land on the screen.
 */
#include "platform/render/scene_renderer.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

TEST(SceneRenderer, RendersFromTheFirstEnabledCameraOnAnActiveObject) {
    TestEngine t;
    EXPECT_EQ(active_camera(t.engine()), nullptr);
    SceneObject& hidden = t->create_object("Hidden");
    hidden.add_component<Camera>();
    // An enabled camera on an inactive object is passed over, and so is the disabled camera on an
    // active object below. The one created last would qualify, but comes after the chosen one.
    hidden.set_active(false);
    SceneObject& off = t->create_object("Off");
    off.add_component<Camera>().set_enabled(false);
    SceneObject& on = t->create_object("On");
    Camera& chosen = on.add_component<Camera>();
    t->create_object("Later").add_component<Camera>();
    EXPECT_EQ(active_camera(t.engine()), &chosen);
}

TEST(SceneRenderer, WorldMatrixComposesParents) {
    TestEngine t;
    SceneObject& parent = t->create_object("Parent");
    parent.set_local_position({10.0F, 0.0F, 0.0F});
    parent.set_local_rotation(glm::angleAxis(glm::radians(90.0F), glm::vec3{0.0F, 1.0F, 0.0F}));
    parent.set_local_scale(glm::vec3{2.0F});
    SceneObject& child = parent.create_child("Child");
    child.set_local_position({0.0F, 0.0F, 1.0F});
    child.set_local_scale({0.5F, 1.0F, 3.0F});
    const glm::mat4 m = world_matrix_of(child);
    // The child's offset of 1 along Z is doubled by the parent's scale and turned onto +X, so its
    // origin lands at 10 + 2 = 12 on X.
    const glm::vec3 origin{m * glm::vec4{0.0F, 0.0F, 0.0F, 1.0F}};
    EXPECT_NEAR(glm::distance(origin, child.position()), 0.0F, 1e-4F);
    // The child's unit X axis: scaled by 0.5 and 2, then turned with the parent.
    EXPECT_NEAR(glm::length(glm::vec3{m[0]}), 1.0F, 1e-4F);
    // The Z axis has its own scale of 3, doubled by the parent to 6; unequal lengths here show
    // that the scales are applied per axis.
    EXPECT_NEAR(glm::length(glm::vec3{m[2]}), 6.0F, 1e-4F);
}

// Left-handed: a point ahead of the camera lands in the middle, one to its right (+X of
// the camera) on the right half of the screen.
TEST(SceneRenderer, ViewLooksAlongTheCameraForwardWithRightOnTheRight) {
    TestEngine t;
    SceneObject& cam = t->create_object("Cam");
    cam.add_component<Camera>().field_of_view = 60.0F;
    cam.set_position({0.0F, 2.0F, -10.0F});
    cam.look_at({0.0F, 2.0F, 0.0F});
    const ViewSetup v = view_setup(t.engine(), 16.0F / 9.0F);
    EXPECT_NEAR(glm::distance(v.eye, cam.position()), 0.0F, 1e-5F);
    auto ndc = [&](glm::vec3 p) {
        const glm::vec4 c = v.projection * v.view * glm::vec4{p, 1.0F};
        // Dividing by w turns clip coordinates into screen coordinates, with 0 in the middle and 1
        // at the right and top edges.
        return glm::vec3{c} / c.w;
    };
    const glm::vec3 ahead = ndc({0.0F, 2.0F, 0.0F});
    EXPECT_NEAR(ahead.x, 0.0F, 1e-4F);
    EXPECT_NEAR(ahead.y, 0.0F, 1e-4F);
    EXPECT_GT(ndc({3.0F, 2.0F, 0.0F}).x, 0.1F);
    EXPECT_GT(ndc({0.0F, 4.0F, 0.0F}).y, 0.1F);
    // The depth must also lie strictly within the clip range, or the point would be cut away
    // despite being centred.
    EXPECT_GT(ahead.z, -1.0F);
    EXPECT_LT(ahead.z, 1.0F);
}

TEST(SceneRenderer, WithoutACameraADefaultViewSeesTheOrigin) {
    TestEngine t;
    const ViewSetup v = view_setup(t.engine(), 0.0F);  // a bad aspect falls back too
    const glm::vec4 c = v.projection * v.view * glm::vec4{0.0F, 0.0F, 0.0F, 1.0F};
    EXPECT_NEAR(c.x / c.w, 0.0F, 1e-4F);
    EXPECT_NEAR(c.y / c.w, 0.0F, 1e-4F);
    // A point straight behind the camera would also come out at the centre after the division; a
    // positive w shows that the origin is in front.
    EXPECT_GT(c.w, 0.0F);
}

}  // namespace
}  // namespace convoy
