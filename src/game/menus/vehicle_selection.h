#pragma once

#include "game/menus/vehicle_selection_base.h"

namespace convoy {

// The vehicle selection screen (screen 4 on the challenge road): logs the stored vehicle
// on opening, clicks on every step, and the back key moves to current - 1.
class vehicleSelection final : public VehicleSelectionBase {
public:
    vehicleSelection() : VehicleSelectionBase(Variant::kPlain) {}
    // The back key: current - 1, without a click.
    void update() override;
};

}  // namespace convoy
