#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// Before the first frame, puts the vehicle numbered "vehicle" (child k of its own object
// is vehicle k) on a start point drawn at random from the children of `buspos`, activates
// it and tags it "Player".
class VehicleManager final : public Component {
public:
    // Parent of the spawn points; each child is one start point (position and rotation).
    Ref<SceneObject> buspos;

    void start() override;
    // Activates and tags the next vehicle (wrapping to vehicle 0); it is not moved, the
    // one before stays as it is, and nothing is stored.
    void NextVehicle();

private:
    void select(SceneObject& vehicle);
    int vehiclenum = 0;
    Ref<SceneObject> selectedVehicle;
};

}  // namespace convoy
