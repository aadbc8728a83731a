#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/vehicle/vehicle_model.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class SceneObject;
struct TrailerContent;
struct VehicleContent;

// The handling of a vehicle of the content, and of its trailer.
[[nodiscard]] VehicleSettings vehicle_settings_of(const VehicleContent& v);
[[nodiscard]] VehicleSettings trailer_settings_of(const TrailerContent& t);

// Gives `vehicle` its drawn model: a child "Body" (its first child, which the game tags
// and blackens) that holds the parts, and a VehicleModel of `look` in `paint`. `settings`
// are those of a vehicle without a VehicleBody (one on show); a VehicleBody's own take
// their place.
SceneObject& dress_vehicle(SceneObject& vehicle, VehicleLook look, glm::vec3 paint,
                           const VehicleSettings& settings);

// Dresses `shown` as vehicle `v` on show, without physics: children "Model" (dressed as
// its model in its paint) and, with a trailer, "Trailer" (in the same paint) behind it at
// the hitch's gap, together centred along Z on `shown`'s origin and facing +Z, their wheels
// resting on the plane `floor_height` above it. Returns the length of the whole (metres).
float dress_vehicle_on_show(SceneObject& shown, const VehicleContent& v, float floor_height);

// The figures that the vehicle selection shows for a vehicle: top speed (km/h), power
// (kW, the engine's force at top speed), tyre grip, mass (t) and its price or "Owned",
// one per line.
[[nodiscard]] std::string vehicle_figures(const VehicleSettings& settings, int price, bool owned);

}  // namespace convoy
