/*
 * Connects a computer driver to its route once, at start. The route's holder is found by name, and
 * the driver is left unchanged unless both components exist.
 */
#include "game/driving/way_point_finder.h"

#include "platform/engine/engine.h"
#include "platform/vehicle/computer_driver.h"
#include "platform/vehicle/waypoint_container.h"

namespace convoy {

void WayPointFinder::start() {
    SceneObject* holder = engine().find("Waypoints Container");
    if (holder == nullptr) {
        return;
    }
    auto* container = holder->get_component<WaypointContainer>();
    auto* driver = object().get_component<ComputerDriver>();
    if (container != nullptr && driver != nullptr) {
        driver->set_waypoints(container);
    }
}

}  // namespace convoy
