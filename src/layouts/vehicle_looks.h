#pragma once

#include <string>

#include "platform/vehicle/vehicle_model.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class SceneObject;
struct TrailerContent;
struct VehicleContent;

// The handling of a vehicle of the content, and of its trailer.
[[nodiscard]] VehicleSettings vehicle_settings_of(const VehicleContent& v);
[[nodiscard]] VehicleSettings trailer_settings_of(const TrailerContent& t);

// The model a vehicle of the content is drawn as, by its fixed name (the trailer has its
// own, VehicleLook::kCargoTrailer). An unknown name is drawn as the jeep.
[[nodiscard]] VehicleLook look_of(const std::string& vehicle_name);

// The word that names a look's engine voice in its clips' names ("engine idling tanker").
[[nodiscard]] std::string engine_voice_of(VehicleLook look);

// Gives `vehicle` its drawn model: a child "Body" (its first child, which the game tags
// and blackens) that holds the parts, and a VehicleModel of `look`. `settings` are those of
// a vehicle without a VehicleBody (one on show); a VehicleBody's own take their place.
SceneObject& dress_vehicle(SceneObject& vehicle, VehicleLook look, const VehicleSettings& settings);

// Dresses `shown` as vehicle `v` on show, without physics: children "Model" (dressed) and,
// with a trailer, "Trailer" behind it at the hitch's gap, together centred along Z on
// `shown`'s origin and facing +Z, their wheels resting on the plane `floor_height` above
// it. Returns the length of the whole (metres).
float dress_vehicle_on_show(SceneObject& shown, const VehicleContent& v, float floor_height);

// The figures that the vehicle selection shows for a vehicle: top speed (km/h), power
// (kW, the engine's force at top speed), tyre grip, mass (t) and its price or "Owned",
// one per line.
[[nodiscard]] std::string vehicle_figures(const VehicleSettings& settings, int price, bool owned);

}  // namespace convoy
