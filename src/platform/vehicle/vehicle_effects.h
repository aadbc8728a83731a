#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class ParticleCloud;
class SceneObject;

// What a vehicle stirs up, into `cloud` (world space): dust at speed behind each wheel that
// touches loose ground, judged from the wheel's own contact (the land of a Terrain off its
// road, or on a gravel or dirt road; none on asphalt or packed snow, on concrete, crates or
// anything else that is not land, nor from a wheel in the air), exhaust smoke from `exhaust` (a point in the
// vehicle's coordinates) that thickens with the throttle, spray while it is in water (a zone tagged "water",
// entered with a splash), and thick smoke over each of `fires` while it burns (is active). It runs on scaled
// time, so that it stands still while the game is frozen.
class VehicleEffects final : public Component {
public:
    Ref<ParticleCloud> cloud;
    glm::vec3 exhaust{0.0F};
    bool has_exhaust = true;
    std::vector<Ref<SceneObject>> fires;
    // Dust rises from this speed (m/s) on, thickest from `dust_full_speed`.
    float dust_speed = 4.0F;
    float dust_full_speed = 14.0F;

    void update() override;
    void on_trigger_enter(SceneObject& other) override;
    void on_trigger_exit(SceneObject& other) override;

    // True while the vehicle is in water.
    [[nodiscard]] bool in_water() const { return water_zones_ > 0; }

private:
    [[nodiscard]] float random();
    // True when the ground that a wheel touches at `at` raises dust.
    [[nodiscard]] static bool dusty(const SceneObject* ground, glm::vec3 at);
    // How many particles are due from a source emitting `rate` per second over `dt`.
    [[nodiscard]] int due(float& carry, float rate, float dt);
    void splash(int count);

    std::uint32_t seed_ = 0x9e3779b9U;
    int water_zones_ = 0;
    float dust_carry_ = 0.0F;
    float smoke_carry_ = 0.0F;
    float spray_carry_ = 0.0F;
    float fire_carry_ = 0.0F;
};

}  // namespace convoy
