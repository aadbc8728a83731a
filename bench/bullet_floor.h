#pragma once

// The honest floor under a level frame: the same world (shapes, bodies, raycast vehicle,
// hitch joint, trigger zones) built directly on Bullet from a running level's scene and
// stepped at 1/60 s, with nothing of ours in the step. The vehicle's wheels get the
// controls recorded from the level run, frame by frame.
#include <cstddef>
#include <memory>
#include <vector>

namespace convoy {
class Engine;
}

namespace convoy::bench {

// The controls of every wheel of every wheel set in one frame, in scene order.
struct WheelControls {
    float engine_force = 0.0F;
    float brake = 0.0F;
    float steering = 0.0F;
};
using FrameControls = std::vector<WheelControls>;

// What the level's wheel sets hold now.
[[nodiscard]] FrameControls record_controls(const Engine& engine);

class BulletFloor {
public:
    // Copies the physics content of the engine's active scene. With `update_all_bounds`
    // false Bullet updates only the bounds of its active objects at each step.
    explicit BulletFloor(const Engine& engine, bool update_all_bounds = true);
    ~BulletFloor();
    BulletFloor(const BulletFloor&) = delete;
    BulletFloor& operator=(const BulletFloor&) = delete;

    // One step of 1/60 s with these controls.
    void step(const FrameControls& controls);
    [[nodiscard]] std::size_t objects() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy::bench
