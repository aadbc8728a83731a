#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/component.h"

namespace convoy {

// One puff of dust, smoke or spray, in world space (metres, seconds).
struct Particle {
    glm::vec3 position{0.0F};
    glm::vec3 velocity{0.0F};
    float size = 1.0F;  // diameter as it is born
    float grow = 0.0F;  // diameter added per second
    float life = 1.0F;  // seconds from birth to gone
    float age = 0.0F;
    float gravity = 0.0F;  // downward acceleration, m/s^2 (negative rises)
    float drag = 1.0F;     // share of its speed lost per second
    glm::vec4 colour{1.0F};
};

// Puffs that the window draws as soft translucent balls (the Renderer mesh `mesh`) among
// the scene's other translucent things; the game emits them and steps them. Not scene
// objects, so that a cloud of many costs no frame passes. At most `capacity` live at once:
// a new one beyond it takes the oldest's place. Each frame it steps itself by the frame's
// scaled time, so that it stands still while the game is frozen.
class ParticleCloud final : public Component {
public:
    std::string mesh = "puff";
    std::size_t capacity = 192;

    void update() override;

    void emit(const Particle& p);
    // Ages, moves, slows and drops every particle by `seconds`; the expired ones go.
    void step(float seconds);
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    void clear() { particles_.clear(); }

    // A particle's drawn diameter now, and its colour: fading in over the first tenth of its
    // life and out over the rest.
    [[nodiscard]] static float drawn_size(const Particle& p);
    [[nodiscard]] static glm::vec4 drawn_colour(const Particle& p);

private:
    std::vector<Particle> particles_;
};

}  // namespace convoy
