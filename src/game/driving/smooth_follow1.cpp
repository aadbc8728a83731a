/*
 * Places a camera behind and above a target once per frame. Each frame orbits the camera first,
 * then serves a pending view switch, and last blends the camera's heading and height towards the
 * target's. The blend starts from the camera's own current pose, so the orbit step feeds into it.
 */
#include "game/driving/smooth_follow1.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.h"

namespace convoy {

namespace {
constexpr float kOrbitDegreesPerSecond = 20.0F;
const glm::vec3 kUp{0.0F, 1.0F, 0.0F};

float heading_of(const SceneObject& o) {
    glm::vec3 f = o.forward();
    return heading_degrees(f.x, f.z);
}
}  // namespace

// The arguments go to atan2 as x, z so that +Z is 0. Direction (-1, 0) gives -90 and is returned
// as 270.
float heading_degrees(float x, float z) {
    float h = glm::degrees(std::atan2(x, z));
    return h < 0.0F ? h + 360.0F : h;
}

// From 350 to 10 the difference is -340, which becomes 20, so the camera turns through north
// instead of almost all the way round.
float delta_angle(float from, float to) {
    float d = std::fmod(to - from, 360.0F);
    if (d >= 180.0F) {
        d -= 360.0F;
    } else if (d < -180.0F) {
        d += 360.0F;
    }
    return d;
}

void SmoothFollow1::late_update() {
    const float dt = static_cast<float>(engine().time().delta());
    SceneObject& camera = object();
    camera.rotate_around(glm::vec3(0.0F), kUp, kOrbitDegreesPerSecond * dt);

    if (!target) {
        return;
    }
    if (cameraSwitch) {
        if (cameraSwitchView.empty()) {
            cameraSwitch = false;  // nothing to switch to: the request is dropped
        } else {
            cameraSwitch = false;
            // The index moves before it is used: with three views, 0 leads to 1, and 2 leads to 3,
            // which wraps to 0.
            ++Switch;
            if (Switch > static_cast<int>(cameraSwitchView.size()) - 1) {
                Switch = 0;
            }
            target = cameraSwitchView[static_cast<std::size_t>(Switch)];
            if (!target) {
                return;  // the view point is gone
            }
        }
    }
    SceneObject& followed = *target.get();
    const glm::vec3 target_pos = followed.position();
    const float wanted_heading = heading_of(followed);
    const float wanted_height = target_pos.y + height;
    const float current_heading = heading_of(camera);
    const float current_height = camera.position().y;

    // The clamp stops a long frame from overshooting: damping 3 with dt 0.5 gives 1.5, cut to 1,
    // which lands exactly on the wanted value.
    const float f = std::clamp(rotationDamping * dt, 0.0F, 1.0F);
    const float g = std::clamp(heightDamping * dt, 0.0F, 1.0F);
    const float new_heading = current_heading + delta_angle(current_heading, wanted_heading) * f;
    const float new_height = current_height + (wanted_height - current_height) * g;

    glm::vec3 back = glm::angleAxis(glm::radians(new_heading), kUp) * glm::vec3(0.0F, 0.0F, 1.0F);
    glm::vec3 pos = target_pos - distance * back;
    pos.y = new_height;
    camera.set_position(pos);
    camera.look_at(target_pos, kUp);
}

}  // namespace convoy
