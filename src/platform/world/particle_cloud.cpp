/*
 * Steps a capped list of particles once a frame and derives their drawn size and colour from their
 * age.
 */
#include "platform/world/particle_cloud.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace convoy {

void ParticleCloud::update() {
    step(static_cast<float>(engine().time().delta()));
}

void ParticleCloud::emit(const Particle& p) {
    if (capacity == 0) {
        return;
    }
    if (particles_.size() < capacity) {
        particles_.push_back(p);
        return;
    }
    // Full: the oldest goes (the one that has lived longest of its life).
    const auto oldest =
        std::max_element(particles_.begin(), particles_.end(), [](const Particle& a, const Particle& b) {
            // Age counts as a share of life: 2 s of 4 outranks 3 s of 10. The floor avoids
            // dividing by zero.
            return a.age / std::max(a.life, 1e-3F) < b.age / std::max(b.life, 1e-3F);
        });
    *oldest = p;
}

void ParticleCloud::step(float seconds) {
    // The negated test also turns away NaN.
    if (!(seconds > 0.0F)) {
        return;
    }
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity.y -= p.gravity * seconds;
        // Without the floor at 0, drag 4 over 0.5 s would give a factor of -1 and reverse the
        // particle.
        p.velocity *= std::max(0.0F, 1.0F - p.drag * seconds);
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

float ParticleCloud::drawn_size(const Particle& p) {
    return std::max(0.0F, p.size + p.grow * p.age);
}

glm::vec4 ParticleCloud::drawn_colour(const Particle& p) {
    const float life = std::max(p.life, 1e-3F);
    const float t = std::clamp(p.age / life, 0.0F, 1.0F);
    const float in = std::min(1.0F, t / 0.1F);
    glm::vec4 c = p.colour;
    // At age 0.5 of life 10, t is 0.05 and alpha is scaled by 0.5 * 0.95 = 0.475.
    c.a *= in * (1.0F - t);
    return c;
}

}  // namespace convoy
