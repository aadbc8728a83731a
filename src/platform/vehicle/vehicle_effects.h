#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/ref.h"

namespace convoy {

class ParticleCloud;
class SceneObject;
class Terrain;

// What a vehicle stirs up, into `cloud` (world space): dust behind its wheels at speed on
// dirt (off the road, or on a gravel or dirt road of the level's Terrain; none on asphalt or
// packed snow), exhaust smoke from `exhaust` (a point in the vehicle's coordinates) that
// thickens with the throttle, spray while it is in water (a zone tagged "water", entered
// with a splash), and thick smoke over each of `fires` while it burns (is active). It runs
// on scaled time, so that it stands still while the game is frozen.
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
    // True when the ground under `at` raises dust.
    [[nodiscard]] bool dusty(glm::vec3 at);
    // How many particles are due from a source emitting `rate` per second over `dt`.
    [[nodiscard]] int due(float& carry, float rate, float dt);
    void splash(int count);

    std::uint32_t seed_ = 0x9e3779b9U;
    Ref<Terrain> terrain_;
    bool looked_for_terrain_ = false;
    int water_zones_ = 0;
    float dust_carry_ = 0.0F;
    float smoke_carry_ = 0.0F;
    float spray_carry_ = 0.0F;
    float fire_carry_ = 0.0F;
};

}  // namespace convoy
