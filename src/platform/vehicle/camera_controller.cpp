#include "platform/vehicle/camera_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "platform/engine/camera.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/driving_camera.h"

namespace convoy {

void CameraController::on_enable() {
    ++times_enabled_;
    has_free_ = false;
}

SceneObject* CameraController::followed() const {
    if (const auto* cam = object().get_component<DrivingCamera>()) {
        if (SceneObject* t = cam->target()) {
            return t;
        }
    }
    return target.get();
}

void CameraController::late_update() {
    SceneObject* t = followed();
    const double dt = engine().time().delta();
    if (t == nullptr || !(dt > 0.0)) {
        return;
    }
    const auto* input = engine().services().find<DrivingInput>();
    looking_back_ = look_back || (input != nullptr && input->camera);
    if (input != nullptr && input->view_pressed) {
        cab_view = !cab_view;
    }
    if (cab_view) {
        if (const SceneObject* eye = cab_eye.get()) {
            ride_in_cab(*eye);
            was_looking_back_ = looking_back_;
            has_yaw_ = false;
            has_free_ = false;
            return;
        }
    }
    if (!framed.empty() && frame_boxes(static_cast<float>(dt))) {
        was_looking_back_ = looking_back_;
        has_free_ = false;
        return;
    }

    glm::vec3 heading = t->forward();
    heading.y = 0.0F;
    heading = glm::length(heading) > 1e-4F ? glm::normalize(heading) : glm::vec3(0.0F, 0.0F, 1.0F);
    const glm::vec3 up{0.0F, 1.0F, 0.0F};
    const glm::vec3 focus = t->position() + up * look_height;
    const glm::vec3 place = t->position() + heading * (looking_back_ ? distance : -distance) + up * height;

    // Looking back is a glance: it cuts to the view at once, as returning from it does.
    const float keep = std::exp(-std::max(follow_sharpness, 0.0F) * static_cast<float>(dt));
    // It follows its place as if nothing stood in the way; only where it is drawn from is
    // brought in front of what does.
    glm::vec3 now = has_free_ ? free_ : object().position();
    const bool cut = looking_back_ != was_looking_back_;
    now = cut ? place : place + (now - place) * keep;
    was_looking_back_ = looking_back_;
    free_ = now;
    has_free_ = true;
    now = keep_in_sight(focus, now, static_cast<float>(dt));
    object().set_position(now);
    if (glm::length(focus - now) > 1e-3F) {
        object().look_at(focus);
    }
}

glm::vec3 CameraController::keep_in_sight(glm::vec3 focus, glm::vec3 place, float dt) {
    const PhysicsWorld* physics = engine().services().find<PhysicsWorld>();
    if (physics == nullptr || glm::length(place - focus) < 1e-3F) {
        reach_ = 1.0F;
        return place;
    }
    const float open = physics->cast_sphere_static(focus, place, clearance, kAllLayers).value_or(1.0F);
    // In at once, so that nothing ever stands between; out smoothly, so that a trunk that
    // passes leaves no jolt.
    if (open < reach_) {
        reach_ = open;
    } else {
        reach_ = open + (reach_ - open) * std::exp(-std::max(clear_sharpness, 0.0F) * dt);
    }
    return focus + (place - focus) * std::clamp(reach_, 0.0F, 1.0F);
}

void CameraController::ride_in_cab(const SceneObject& eye) {
    const glm::quat r = eye.rotation();
    glm::vec3 ahead = r * glm::vec3{0.0F, 0.0F, 1.0F};
    if (looking_back_) {
        ahead = -ahead;
    }
    // A little down, to see the road just ahead of the bonnet.
    const glm::vec3 up = r * glm::vec3{0.0F, 1.0F, 0.0F};
    object().set_position(eye.position());
    object().look_at(eye.position() + ahead - up * 0.12F, up);
}

bool CameraController::frame_boxes(float dt) {
    std::vector<glm::vec3>& corners = corners_;
    corners.clear();
    glm::vec3 front{0.0F};
    // The last box met, its place and its turn.
    const FramedBox* last = nullptr;
    glm::vec3 last_at{0.0F};
    glm::quat last_turn{1.0F, 0.0F, 0.0F, 0.0F};
    for (const FramedBox& box : framed) {
        const SceneObject* o = box.object.get();
        if (o == nullptr || !o->active_in_hierarchy()) {
            continue;
        }
        // Vehicles are not scaled: their place and turn say where the corners are.
        const glm::vec3 at = o->position();
        const glm::quat turn = o->rotation();
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 local{c & 1 ? box.hi.x : box.lo.x, c & 2 ? box.hi.y : box.lo.y,
                                  c & 4 ? box.hi.z : box.lo.z};
            corners.push_back(at + turn * local);
        }
        // The heading runs from the back of the last box to the front of the first.
        if (corners.size() == 8) {
            front = at + turn * glm::vec3{0.0F, 0.0F, box.hi.z};
        }
        last = &box;
        last_at = at;
        last_turn = turn;
    }
    if (last == nullptr) {
        return false;
    }
    const glm::vec3 back = last_at + last_turn * glm::vec3{0.0F, 0.0F, last->lo.z};
    glm::vec3 along = front - back;
    along.y = 0.0F;
    float want = has_yaw_ ? yaw_ : 0.0F;
    if (glm::length(along) > 1e-3F) {
        want = std::atan2(along.x, along.z);
    }
    if (looking_back_) {
        want += 3.14159265F;
    }
    if (!has_yaw_ || looking_back_ != was_looking_back_) {
        yaw_ = want;  // a glance back cuts, as does the first frame
        has_yaw_ = true;
    } else {
        const float gap = std::remainder(want - yaw_, 2.0F * 3.14159265F);
        yaw_ += gap * (1.0F - std::exp(-std::max(follow_sharpness, 0.0F) * 0.6F * dt));
    }
    // The camera's axes: forward along the heading, pitched down.
    const float pitch = glm::radians(pitch_degrees);
    const glm::vec3 forward{std::sin(yaw_) * std::cos(pitch), -std::sin(pitch),
                            std::cos(yaw_) * std::cos(pitch)};
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3{0.0F, 1.0F, 0.0F}, forward));
    const glm::vec3 up = glm::cross(forward, right);
    glm::vec3 lo{1e30F};
    glm::vec3 hi{-1e30F};
    for (const glm::vec3& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // Aimed above the middle, so that the vehicle sits low with the road ahead in view.
    const glm::vec3 focus = (lo + hi) * 0.5F + glm::vec3{0.0F, 0.6F * (hi.y - lo.y), 0.0F};
    float fov = 60.0F;
    if (const auto* camera = object().get_component<Camera>()) {
        fov = std::clamp(camera->field_of_view, 10.0F, 120.0F);
    }
    const float tan_v = std::tan(glm::radians(fov) * 0.5F) * std::clamp(frame_fill, 0.1F, 1.0F);
    const float tan_h = tan_v * std::max(frame_aspect, 0.1F);
    // Back far enough along the view that each corner's offset from the view axis fits.
    float distance = min_distance;
    for (const glm::vec3& c : corners) {
        const glm::vec3 d = c - focus;
        const float depth = glm::dot(d, forward);
        distance = std::max(distance, std::abs(glm::dot(d, right)) / tan_h - depth);
        distance = std::max(distance, std::abs(glm::dot(d, up)) / tan_v - depth);
    }
    const glm::vec3 place = keep_in_sight(focus, focus - forward * distance, dt);
    object().set_position(place);
    object().look_at(focus, up);
    return true;
}

}  // namespace convoy
