/*
 * Stores the object that CameraController follows ahead of its own `target`.
 */
#include "platform/vehicle/driving_camera.h"

#include "platform/engine/scene_object.h"

namespace convoy {

void DrivingCamera::set_target(SceneObject* vehicle) {
    target_ = vehicle;
}

}  // namespace convoy
