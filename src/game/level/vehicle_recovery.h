#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_lookup.h"

namespace convoy {

class SceneObject;
class UiButton;

// When a vehicle counts as stuck, from what it does frame by frame: nearly still (below
// kStillSpeed) for kStuckSeconds while tilted past kTiltDegrees from upright, or nearly
// still for as long off the road while its controls press to move it (throttle, or the
// brake that backs it up). Scaled time; frames of frozen time are left out.
class StuckWatch {
public:
    // One frame of `seconds`: `speed` m/s over ground, `up` the height of the vehicle's
    // own up axis (1 upright, 0 on its side), `off_road` and `pressing` as above. True
    // while the vehicle counts as stuck.
    bool update(double seconds, float speed, float up, bool off_road, bool pressing);
    [[nodiscard]] bool stuck() const { return tilted_for_ >= kStuckSeconds || wedged_for_ >= kStuckSeconds; }
    void reset();

    static constexpr float kStillSpeed = 1.0F;
    static constexpr double kStuckSeconds = 2.0;
    static constexpr float kTiltDegrees = 60.0F;

private:
    double tilted_for_ = 0.0;
    double wedged_for_ = 0.0;
};

// A place on the road: a point of the course's path (world units) and the way along it.
struct RoadPlace {
    glm::vec3 point{0.0F};
    glm::vec3 heading{0.0F, 0.0F, 1.0F};  // horizontal, unit length
    std::size_t next_waypoint = 0;        // the waypoint the heading points to
    float distance = 0.0F;                // from the position asked about, over the ground
};

// The point of the path through `waypoints` (closed: the last leads back to the first)
// nearest to `position` over the ground, facing along the path. With `near_waypoint`,
// only the legs that lead to that waypoint and the two before it, and the one after it,
// are looked at (a computer driver's course, which may pass close by itself). Empty
// without waypoints; with one waypoint it is that point, facing +Z.
[[nodiscard]] std::optional<RoadPlace> nearest_road_place(const std::vector<glm::vec3>& waypoints,
                                                          glm::vec3 position,
                                                          std::optional<std::size_t> near_waypoint = {});

// On the level screen: watches the vehicle tagged "Vehicle" and, once it is stuck
// (StuckWatch), offers the recover action: the R key or a pad's Y (Key::kRecover) and the
// `recoverButton`, shown only then. Recovering puts the vehicle, and its trailer while
// still hitched, back on its wheels at the nearest point of the course's road ("Waypoints
// Container"), facing along it, at rest; the level clock runs on. A vehicle driven by its
// computer driver is recovered as soon as it is stuck. One log line per recovery.
class VehicleRecovery final : public Component {
public:
    // Shown while the recover action is available; pressing it recovers.
    Ref<SceneObject> recoverButton;
    // Half the road's width, world units: farther from the path is off the road.
    float road_half_width = 4.5F;

    void start() override;
    void update() override;

    // Recovers now when the recover action is available and time runs; false (nothing
    // done) otherwise.
    bool recover();
    [[nodiscard]] bool available() const { return watch_.stuck(); }
    // Recoveries since the screen started.
    [[nodiscard]] int recoveries() const { return recoveries_; }

private:
    [[nodiscard]] bool level_running() const;
    void put_back(SceneObject& vehicle);

    StuckWatch watch_;
    int recoveries_ = 0;
    SceneObjectLookup vehicle_{SceneObjectLookup::By::kTag, "Vehicle"};
    SceneObjectLookup course_{SceneObjectLookup::By::kName, "Waypoints Container"};
};

}  // namespace convoy
