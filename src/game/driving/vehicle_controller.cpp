/*
 * Stores the next vehicle before reloading, so the new screen finds it already saved.
 */
#include "game/driving/vehicle_controller.h"

#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"

namespace convoy {

void VehicleController::Restart() {
    progress::advance_vehicle(engine().prefs());
    engine().screens().reload();
}

}  // namespace convoy
