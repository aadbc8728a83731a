#include "platform/vehicle/camera_controller.h"

namespace convoy {

void CameraController::on_enable() {
    ++times_enabled_;
}

}  // namespace convoy
