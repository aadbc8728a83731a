#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// The vehicle camera package's controller on the driving camera: while it is enabled it
// flies its object as a chase camera behind the target (the DrivingCamera's target on the
// same object, else `target`), following smoothly and aiming a little above it; while the
// player holds the camera control (DrivingInput::camera) or look_back is set, it looks back
// from in front of the target instead. Layouts hold it disabled until the level intro hands
// the camera over (Component::set_enabled). It moves in scaled time, so it stands still
// while the game is frozen. It counts its hand-overs so that a screen can tell whether the
// player has the camera.
//
// With `framed` boxes (a vehicle, its trailer) the chase view fits them: the camera looks
// down `pitch_degrees` along the heading from the rearmost box to the foremost one (turned
// smoothly, `follow_sharpness`), aimed a little above their middle, and stands just far
// enough back (and no nearer than `min_distance`) that
// every corner of every box lies inside `frame_fill` of the picture (its field of view from
// the Camera on the same object, `frame_aspect` wide), in every frame.
//
// Past trees and walls: where the static world (PhysicsWorld::cast_sphere_static, a sphere
// of `clearance`) stands between the point aimed at and the chase or look-back place, the
// camera comes in front of the first thing met at once, and goes back out smoothly once
// the way is clear, so that the vehicle stays in sight without the camera popping.
//
// The view control (DrivingInput::view_pressed) switches between the chase view and the
// cab view: from `cab_eye` (a point on the vehicle at the driver's eyes), looking ahead
// over the bonnet as the vehicle turns and pitches; looking back there looks backwards.
class CameraController final : public Component {
public:
    // A box to keep in frame: `lo` to `hi` in the coordinates of `object`.
    struct FramedBox {
        Ref<SceneObject> object;
        glm::vec3 lo{-0.5F};
        glm::vec3 hi{0.5F};
    };
    std::vector<FramedBox> framed;
    float pitch_degrees = 20.0F;
    float frame_fill = 0.8F;
    float frame_aspect = 16.0F / 9.0F;
    // Nearest the fitted camera comes to the point it aims at, world units.
    float min_distance = 6.0F;
    Ref<SceneObject> cab_eye;
    // In the cab view rather than the chase view.
    bool cab_view = false;

    // The object followed when the camera object has no DrivingCamera.
    Ref<SceneObject> target;
    // Where the camera sits: this far behind the target and this high above it, world units.
    float distance = 8.0F;
    float height = 3.0F;
    // The point aimed at, this high above the target.
    float look_height = 1.2F;
    // How tightly it follows, per second: after t seconds of scaled time it has closed
    // 1 - e^(-sharpness * t) of the gap to its place.
    float follow_sharpness = 5.0F;
    // Looks back while true (besides while the player holds the camera control).
    bool look_back = false;
    // Radius of the sphere kept clear around the camera, world units.
    float clearance = 0.4F;
    // How quickly the camera goes back out to its place once nothing is in the way, per
    // second (as follow_sharpness).
    float clear_sharpness = 2.0F;

    void on_enable() override;
    void late_update() override;

    // Times it was enabled on an active object.
    [[nodiscard]] int times_enabled() const { return times_enabled_; }
    // The object followed now; null when there is none.
    [[nodiscard]] SceneObject* followed() const;
    // True when it looked back in the last frame.
    [[nodiscard]] bool looking_back() const { return looking_back_; }

private:
    // Places the camera for the framed boxes; false when none is left to frame.
    bool frame_boxes(float dt);
    void ride_in_cab(const SceneObject& eye);
    // Where the camera stands aimed at `focus` from `place`: at `place`, or nearer where
    // the static world is in the way.
    [[nodiscard]] glm::vec3 keep_in_sight(glm::vec3 focus, glm::vec3 place, float dt);

    int times_enabled_ = 0;
    float yaw_ = 0.0F;                // radians, heading of the fitted chase view
    std::vector<glm::vec3> corners_;  // the framed boxes' corners, kept to spare allocations
    bool has_yaw_ = false;
    bool looking_back_ = false;
    bool was_looking_back_ = false;
    float reach_ = 1.0F;    // the share of the way from focus to place the camera stands at
    glm::vec3 free_{0.0F};  // the chase place followed, before keep_in_sight
    bool has_free_ = false;
};

}  // namespace convoy
