#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// A follow camera: trails its target from behind at `distance` and `height`, turning and
// rising towards the target's heading and height with damping, and switching the target
// through `cameraSwitchView` on request. Every frame it first turns about the world origin
// by 20 degrees per second of scaled time, so with a target it settles a few degrees
// ahead of straight behind.
class SmoothFollow1 final : public Component {
public:
    Ref<SceneObject> target;
    float distance = 15.0F;        // world units behind the target
    float height = 5.0F;           // world units above the target's position
    float heightDamping = 3.0F;    // per second
    float rotationDamping = 3.0F;  // per second
    bool cameraSwitch = false;     // a pending switch to the next view point
    std::vector<Ref<SceneObject>> cameraSwitchView;

    // Requests a switch to the next view point; it happens on the next frame.
    void CamBtn() { cameraSwitch = true; }

    // Runs after updates, so the target has moved for this frame.
    void late_update() override;

    // Index of the view point in use.
    [[nodiscard]] int view_index() const { return Switch; }

private:
    int Switch = 0;
};

// Heading of a direction: degrees about the world's vertical axis, 0 along +Z, growing
// towards +X, in [0, 360).
[[nodiscard]] float heading_degrees(float x, float z);
// `to` - `from` in degrees, brought into [-180, 180): the shorter way around.
[[nodiscard]] float delta_angle(float from, float to);

}  // namespace convoy
