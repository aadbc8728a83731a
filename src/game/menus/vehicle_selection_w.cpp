/*
 * Shows the panel and the name marker whose index equals the given one and hides those at every
 * other index, so a value matching no child, such as -1, hides them all.
 */
#include "game/menus/vehicle_selection_w.h"

#include "platform/engine/scene_object.h"

namespace convoy {

void vehicleSelectionW::cycle_extras(int temp) {
    // An unset holder is skipped without stopping the other from being updated.
    if (const SceneObject* panels = vehiclePoperties.get()) {
        for (std::size_t i = 0; i < panels->child_count(); ++i) {
            panels->child(i)->set_active(static_cast<int>(i) == temp);
        }
    }
    if (const SceneObject* names = PlayerNames.get()) {
        for (std::size_t i = 0; i < names->child_count(); ++i) {
            // An entry without a marker has nothing to show.
            if (SceneObject* marker = names->child(i)->child(1)) {
                marker->set_active(static_cast<int>(i) == temp);
            }
        }
    }
}

}  // namespace convoy
