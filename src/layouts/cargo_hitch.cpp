#include "layouts/cargo_hitch.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void CargoHitch::start() {
    SceneObject* cargo = trailer.get();
    auto* truck = object().get_component<VehicleBody>();
    if (cargo == nullptr || truck == nullptr) {
        engine().log().write("CargoHitch: no trailer or no vehicle body to hitch");
        return;
    }
    // The trailer wakes as it is shown, so its body exists before the hitch is made.
    cargo->set_active(true);
    auto* body = cargo->get_component<VehicleBody>();
    if (body == nullptr) {
        engine().log().write("CargoHitch: the trailer has no vehicle body");
        return;
    }
    hitch_trailer(*body, *truck, break_force);
    hitched_ = true;
}

}  // namespace convoy
