/*
 * Picks the vehicle the player drives: start reads its number from the preferences, places it on a
 * spawn point and activates it through select, which NextVehicle shares. Vehicles are told apart
 * by child index alone, so reordering the children changes what a stored number means.
 * `vehiclenum` carries the index from start to later NextVehicle calls.
 */
#include "game/level/vehicle_manager.h"

#include <string>

#include "game/level/level_screen.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

void VehicleManager::select(SceneObject& vehicle) {
    selectedVehicle = &vehicle;
    vehicle.set_active(true);
    vehicle.set_tag("Player");
}

void VehicleManager::start() {
    Engine& e = engine();
    vehiclenum = e.prefs().get_int(progress::kVehicle);
    // The sign is tested before the cast, since -1 as std::size_t would become a huge index.
    SceneObject* vehicle = vehiclenum >= 0 ? object().child(static_cast<std::size_t>(vehiclenum)) : nullptr;
    if (vehicle == nullptr) {
        offer_way_back(e, "stored vehicle " + std::to_string(vehiclenum) + " has no vehicle object (\"" +
                              object().name() + "\" holds " + std::to_string(object().child_count()) +
                              "); back to the menu");
        return;
    }
    SceneObject* spawns = buspos.get();
    int count = spawns != nullptr ? static_cast<int>(spawns->child_count()) : 0;
    if (count == 0) {
        e.log().write("no spawn points under \"buspos\"; the vehicle stays where the layout put it");
    } else {
        int r = e.random().range(0, count);
        SceneObject* point = spawns->child(static_cast<std::size_t>(r));
        vehicle->set_position(point->position());
        vehicle->set_rotation(point->rotation());
    }
    // Runs with or without spawn points, and after the move, so the vehicle is in place when it is
    // activated.
    select(*vehicle);
}

void VehicleManager::NextVehicle() {
    int count = static_cast<int>(object().child_count());
    if (count == 0) {
        return;
    }
    // A stored index outside the list (refused at start) restarts the ring at 0.
    vehiclenum = vehiclenum >= 0 && vehiclenum < count - 1 ? vehiclenum + 1 : 0;
    // With three vehicles the index runs 0, 1, 2, 0; a stored 7 also leads to 0.
    select(*object().child(static_cast<std::size_t>(vehiclenum)));
}

}  // namespace convoy
