#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class Renderer;
class SceneObject;

// What a vehicle looks like: each look is a model of its own, built from parts (boxes,
// cylinders, spheres, lamps) around the vehicle's physics box.
enum class VehicleLook { kOilTanker, kSixBySix, kHumvee, kJeep, kCargoTruck, kCargoTrailer };

// What a part of a model is, for what changes it at run time.
enum class PartRole {
    kPaint,       // the paint scheme (charred with a burnt body)
    kTrim,        // bumpers, chassis, fittings (charred as well)
    kGlass,       // windows
    kHeadlight,   // glowing white lamps at the front
    kBrakeLight,  // red lamps at the back, bright while braking
    kReverseLight,
};

// One part in the vehicle's own coordinates (metres; +Z forward, +Y up, +X right; the
// physics box of `size` is centred on the origin). `mesh` is a Renderer mesh name.
struct ModelPart {
    std::string name;
    std::string mesh;
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    glm::vec3 scale{1.0F};
    glm::vec4 colour{1.0F};
    PartRole role = PartRole::kPaint;
};

// The body parts of `look` for a vehicle of `settings` (sanitized first), its main panels in
// `paint` (linear RGB, 0 to 1) and the rest in the model's own scheme: every part lies
// inside the physics box and clear of the wheels standing under their load (above their
// tops, or between the axles), except a trailer's drawbar, which reaches kHitchGap ahead of
// its box to the tow eye.
[[nodiscard]] std::vector<ModelPart> vehicle_model_parts(VehicleLook look, const VehicleSettings& settings,
                                                         glm::vec3 paint);

// Where the driver's eyes are for the cab view: just over and ahead of the top of the
// windscreen, on the driver's side (the middle of the top for a trailer).
[[nodiscard]] glm::vec3 cab_eye(VehicleLook look, const VehicleSettings& settings);

// The open end of the exhaust pipe, in the vehicle's coordinates: the top of its stack,
// or low at the back on the driver's side for a look without one.
[[nodiscard]] glm::vec3 exhaust_tip(VehicleLook look, const VehicleSettings& settings);

// Width of a drawn tyre of `radius`: wheel_layout()'s wheels then end flush with the sides
// of the physics box.
[[nodiscard]] float tyre_width(float radius);

// Where wheel `index` of `settings` stands at rest under the vehicle's weight, in the
// vehicle's coordinates (its suspension compressed by the static load).
[[nodiscard]] glm::vec3 resting_wheel_position(const VehicleSettings& settings, std::size_t index);

// Draws its object as a vehicle of `look` painted `paint`: when it starts it builds the body parts under
// `body` (or its own object without one) and a tyre with its hub for each wheel, as
// children "Wheel0", "Wheel1"... of its object, and a child "CabEye" at cab_eye(). Settings come from the
// VehicleBody on the object, else from `settings` (a vehicle on show, without physics). Each frame the wheels
// stand where the physics puts them (suspension travel included), turned by their steering
// and rolling with their spin; without physics they stand at rest. Brake lights glow while
// the brake is applied, reversing lights while the vehicle backs up. A Renderer on `body`
// is not drawn (it is disabled) but carries the paint's tint: when its colour turns black
// (a burnt vehicle), the paint and trim of every part are charred.
class VehicleModel final : public Component {
public:
    VehicleLook look = VehicleLook::kJeep;
    // The main paint (linear RGB, 0 to 1), read when the model is built.
    glm::vec3 paint{0.5F};
    VehicleSettings settings;
    Ref<SceneObject> body;

    void start() override;
    void late_update() override;

    // The drawn wheels, in wheel_layout() order (empty before start).
    [[nodiscard]] const std::vector<Ref<SceneObject>>& wheels() const { return wheels_; }
    // True once the parts are charred.
    [[nodiscard]] bool charred() const { return charred_; }

private:
    struct Built {
        Ref<Renderer> renderer;
        glm::vec4 colour{1.0F};
        PartRole role = PartRole::kPaint;
    };
    void pose_wheels();
    void light_lamps();
    void follow_tint();

    std::vector<Ref<SceneObject>> wheels_;
    std::vector<Built> parts_;
    std::vector<Built> lamps_;  // the brake and reverse lights of parts_, lit every frame
    bool built_ = false;
    bool charred_ = false;
};

}  // namespace convoy
