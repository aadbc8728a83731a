#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class SceneObject;
class UiText;

// The vehicle selection's stand: the shown child of `vehicles` (the screen's holder of the
// vehicles on show) turns slowly about its upright axis, `turn_degrees_per_second` of real
// time, and `camera` frames it from a raised three-quarter view at a distance that fits its
// length (`lengths`, by index: a truck with its trailer is longer). `figures` shows the
// shown vehicle's figures (vehicle_figures) from `settings` and `prices`, with "Owned" once
// its stored lock key reads 1.
class VehicleStand final : public Component {
public:
    Ref<SceneObject> vehicles;
    Ref<SceneObject> camera;
    Ref<UiText> figures;
    std::vector<VehicleSettings> settings;
    std::vector<int> prices;
    std::vector<float> lengths;
    float turn_degrees_per_second = 8.0F;
    // The turn at which the stand starts, degrees (a three-quarter view from the front).
    float start_degrees = 200.0F;

    void update() override;

    // The turn of the stand now, degrees.
    [[nodiscard]] float turn() const { return turn_; }

private:
    float turn_ = -1.0F;
};

}  // namespace convoy
