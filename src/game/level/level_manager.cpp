/*
 * Turns two stored numbers into a playable scene. start() reads the level number and switches on
 * that child object, then reads the vehicle number, places that vehicle at the level's start point
 * and hands it to the camera. A failed lookup of either ends start() early: a bad level number
 * leaves for the level selection, a bad vehicle number fails the level.
 */
#include "game/level/level_manager.h"

#include <string>

#include "game/level/level_screen.h"
#include "game/level/stored_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/driving_camera.h"

namespace convoy {

void LevelManager::start() {
    Engine& e = engine();
    DebugLog& log = e.log();
    active_level = e.prefs().get_int(progress::kLevelNo);
    log.write("current level = " + std::to_string(active_level));
    // The sign is tested before the cast, because a negative number would become a huge unsigned
    // index.
    SceneObject* level = active_level >= 0 ? object().child(static_cast<std::size_t>(active_level)) : nullptr;
    if (level == nullptr) {
        leave_for_level_selection(e, "stored level " + std::to_string(active_level) +
                                         " has no level object (the level screen holds " +
                                         std::to_string(object().child_count()) +
                                         "); back to the level selection");
        return;
    }
    // Must come before the activation, so that whatever the hook builds is in place when the level
    // switches on.
    prepare(*level);
    level->set_active(true);
    int vehicle_no = e.prefs().get_int(progress::kVehicle);
    log.write("vehicle no = " + std::to_string(vehicle_no));
    SceneObject* vehicle = nullptr;
    if (vehicle_no >= 0 && static_cast<std::size_t>(vehicle_no) < activeVehicle.size()) {
        vehicle = activeVehicle[static_cast<std::size_t>(vehicle_no)].get();
    }
    // Null covers both a number outside the list and a list entry whose reference is empty. The
    // level object is already on by now.
    if (vehicle == nullptr) {
        offer_way_back(e, "stored vehicle " + std::to_string(vehicle_no) +
                              " has no vehicle object (the level screen holds " +
                              std::to_string(activeVehicle.size()) + "); back to the menu");
        return;
    }
    car_pos_obj = level->find_child("carPosition");
    if (SceneObject* start_point = car_pos_obj.get()) {
        vehicle->set_position(start_point->position());
        vehicle->set_rotation(start_point->rotation());
    } else {
        log.write("level object \"" + level->name() +
                  "\" has no child named \"carPosition\"; the vehicle stays where the layout put it");
    }
    // Switched on after the placing, so a vehicle laid out inactive first appears at the start
    // point.
    vehicle->set_active(true);
    if (DrivingCamera* cam = rc_cam.get()) {
        SceneObject* followed = vehicle->child(1);
        if (followed == nullptr) {
            log.write("vehicle \"" + vehicle->name() +
                      "\" has no second child for the driving camera to follow");
        }
        cam->set_target(followed);
    }
}

// Works from the `levels` list, not the child objects, with the number that start() read; before
// that it is 0.
void LevelManager::activeLevel() {
    if (active_level >= 0 && static_cast<std::size_t>(active_level) < levels.size()) {
        if (SceneObject* level = levels[static_cast<std::size_t>(active_level)].get()) {
            prepare(*level);
        }
        set_active(levels[static_cast<std::size_t>(active_level)], true);
    }
}

void LevelManager::prepare(SceneObject& level) {
    if (prepare_level) {
        prepare_level(level);
    }
}

}  // namespace convoy
