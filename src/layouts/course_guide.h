#pragma once

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class CheckPointManager;
class Minimap;
class Renderer;
class SceneObject;
class UiText;

// On each vehicle of the level screen: shows the player the way along the course of the
// active level ("checkPoints" and "Waypoints Container"). The HUD `arrow` turns toward the
// next checkpoint as seen from the vehicle's heading (straight up when it lies dead ahead)
// and `distance` reads how far it is in whole metres ("85 m"); `map` gets the road, the
// checkpoints still to take, the level's water and the vehicle. When the vehicle collects a
// checkpoint, `flash` (a glowing shape of the layout, hidden until then) bursts at it for
// `flash_seconds` of real time.
class CourseGuide final : public Component {
public:
    Ref<SceneObject> arrow;
    Ref<UiText> distance;
    Ref<Minimap> map;
    Ref<SceneObject> flash;
    float flash_seconds = 0.6F;
    // The flash's size as it starts and as it ends, world units.
    float flash_from = 3.0F;
    float flash_to = 16.0F;

    void update() override;
    void on_disable() override;

    // The next checkpoint's bearing from the vehicle's heading, radians (positive to the
    // right), and its distance over the ground, as of the last frame; 0 with none.
    [[nodiscard]] float bearing() const { return bearing_; }
    [[nodiscard]] float metres() const { return metres_; }

private:
    void find_course();
    void show_course_on_map();
    void burst(float dt);

    Ref<SceneObject> checkpoints_;
    Ref<CheckPointManager> counter_;
    int counted_ = 0;
    glm::vec3 next_at_{0.0F};
    bool has_next_ = false;
    float flash_left_ = 0.0F;
    float bearing_ = 0.0F;
    float metres_ = 0.0F;
    long shown_metres_ = -2;  // what `distance` reads, -1 for nothing
};

// On the beacon of a checkpoint: a tall column of light that pulses, its brightness and
// width swinging by `swing` of their own every `period` seconds of real time.
class BeaconPulse final : public Component {
public:
    float period = 1.4F;
    float swing = 0.35F;
    void start() override;
    void update() override;

private:
    Ref<Renderer> renderer_;
    float alpha_ = 1.0F;
    glm::vec3 scale_{1.0F};
};

}  // namespace convoy
