#pragma once

#include <functional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class DrivingCamera;
class SceneObject;

// Before the first frame, activates the level numbered "levelno" (child k of its own
// object is level k), puts the vehicle numbered "vehicle" on that level's "carPosition"
// and points the driving camera at the vehicle's second child.
class LevelManager final : public Component {
public:
    // Level objects by level number, used only by activeLevel().
    std::vector<Ref<SceneObject>> levels;
    // The vehicles by vehicle index.
    std::vector<Ref<SceneObject>> activeVehicle;
    Ref<DrivingCamera> rc_cam;
    // Called with a level object just before it is switched on (the layout uses it to make
    // the land of a level whose land it did not make at load); may be empty.
    std::function<void(SceneObject& level)> prepare_level;

    void start() override;
    // Activates levels[active_level] when that index exists; otherwise does nothing.
    void activeLevel();

private:
    void prepare(SceneObject& level);

    int active_level = 0;
    Ref<SceneObject> car_pos_obj;
};

}  // namespace convoy
