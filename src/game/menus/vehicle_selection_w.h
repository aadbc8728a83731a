#pragma once

#include "game/menus/vehicle_selection_base.h"

namespace convoy {

// The variant of the vehicle selection screen with a properties panel and a name entry
// per vehicle: CycleSelect also shows the chosen vehicle's panel and name marker. Its
// steps are silent and leave panels and markers alone; the back key is ignored.
class vehicleSelectionW final : public VehicleSelectionBase {
public:
    // Holder of one properties panel per vehicle, in index order.
    Ref<SceneObject> vehiclePoperties;
    // Holder of one name entry per vehicle, in index order; the second child (index 1) of
    // each entry is its selection marker.
    Ref<SceneObject> PlayerNames;

    vehicleSelectionW() : VehicleSelectionBase(Variant::kWide) {}

private:
    void cycle_extras(int temp) override;
};

}  // namespace convoy
