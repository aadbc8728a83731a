/*
 * Turns vehicle content into handling settings, drawn models and the text of the selection screen.
 * dress_vehicle_on_show() ties these together: it derives the settings of the vehicle and its
 * trailer, stands each on the floor and has dress_vehicle() give it a body and a model.
 */
#include "layouts/vehicle_looks.h"

#include <cmath>

#include <fmt/format.h>

#include "layouts/content/vehicle_content.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/vehicle/trailer.h"

namespace convoy {

VehicleSettings vehicle_settings_of(const VehicleContent& v) {
    VehicleSettings s;
    s.mass = v.mass;
    s.size = v.size;
    s.wheel_count = v.wheel_count;
    s.wheel_radius = v.wheel_radius;
    s.top_speed = v.top_speed;
    s.engine_force = v.engine_force;
    s.brake_force = v.brake_force;
    s.max_steer_degrees = v.max_steering_angle;
    s.all_wheel_drive = v.wheel_count >= 6;
    s.friction_slip = v.grip;
    return s;
}

VehicleSettings trailer_settings_of(const TrailerContent& t) {
    // Whatever the content does not give, such as the friction, keeps the stock cargo trailer's
    // value.
    VehicleSettings s = cargo_trailer_settings();
    s.mass = t.mass;
    s.size = t.size;
    s.wheel_count = t.wheel_count;
    s.wheel_radius = t.wheel_radius;
    return s;
}

SceneObject& dress_vehicle(SceneObject& vehicle, VehicleLook look, glm::vec3 paint,
                           const VehicleSettings& settings) {
    SceneObject& body = vehicle.create_child("Body");
    // Not drawn: the parts are. Its colour is the paint's tint (black chars them).
    body.add_component<Renderer>("box", glm::vec4{1.0F});
    auto& model = vehicle.add_component<VehicleModel>();
    model.look = look;
    model.paint = paint;
    model.settings = settings;
    model.body = &body;
    return body;
}

float dress_vehicle_on_show(SceneObject& shown, const VehicleContent& v, float floor_height) {
    float length = v.size.z;
    float trailer_length = 0.0F;
    if (v.trailer) {
        trailer_length = v.trailer->size.z;
        length += kHitchGap + trailer_length;
    }
    auto stand_on = [&shown, &v, floor_height](const std::string& name, VehicleLook look,
                                               const VehicleSettings& s, float z) {
        SceneObject& o = shown.create_child(name);
        // The wheel centre lies at resting_wheel_position().y from the origin, and its lowest
        // point one radius below that. With a radius of 0.5 and a centre at -0.3, the origin
        // stands 0.8 above the floor.
        o.set_local_position({0.0F, floor_height + s.wheel_radius - resting_wheel_position(s, 0).y, z});
        dress_vehicle(o, look, v.paint, s);
    };
    // The front of the whole is at +length / 2. A 6 m truck, a 1 m gap and a 10 m trailer make 17
    // m: the truck's centre goes to 5.5 and the trailer's to -3.5, which leaves 2.5 to 1.5 as the
    // gap.
    stand_on("Model", v.model, vehicle_settings_of(v), length * 0.5F - v.size.z * 0.5F);
    if (v.trailer) {
        stand_on("Trailer", VehicleLook::kCargoTrailer, trailer_settings_of(*v.trailer),
                 -length * 0.5F + trailer_length * 0.5F);
    }
    return length;
}

std::string vehicle_figures(const VehicleSettings& settings, int price, bool owned) {
    const double kmh = settings.top_speed * 3.6;
    // Newtons times metres per second are watts: 10000 N at 25 m/s gives 250 kW.
    const double kw = settings.engine_force * settings.top_speed / 1000.0;
    const double tonnes = settings.mass / 1000.0;
    return fmt::format("Top speed {:.0f} km/h\nPower {:.0f} kW\nGrip {:.1f}\nMass {:.1f} t\n{}", kmh, kw,
                       settings.friction_slip, tonnes,
                       owned ? std::string("Owned") : fmt::format("Price {}", price));
}

}  // namespace convoy
