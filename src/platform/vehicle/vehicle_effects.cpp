/*
 * Emits dust, exhaust, spray and smoke into one ParticleCloud, from the motion, controls and wheel
 * contacts of the object's VehicleBody. In update() each effect has a rate per second, which due()
 * turns into whole particles, with a carry per effect that survives between frames. The trigger
 * callbacks count the water zones the object is in, and entering the first one sets off splash().
 * Without a cloud nothing is emitted.
 */
#include "platform/vehicle/vehicle_effects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/world/particle_cloud.h"
#include "platform/world/terrain.h"

namespace convoy {

namespace {

// The fourth value is the opacity; dust and exhaust scale it down further when emitted.
constexpr glm::vec4 kDust{0.74F, 0.67F, 0.52F, 0.42F};
constexpr glm::vec4 kExhaust{0.28F, 0.28F, 0.27F, 0.3F};
constexpr glm::vec4 kSpray{0.82F, 0.9F, 0.98F, 0.6F};
constexpr glm::vec4 kFireSmoke{0.1F, 0.09F, 0.08F, 0.6F};

}  // namespace

float VehicleEffects::random() {
    // Its own sequence: the game's random source is left to the game.
    seed_ = seed_ * 1664525U + 1013904223U;
    // With a 32-bit seed this keeps the upper 24 bits, which a float holds exactly, so the result
    // is at least 0 and below 1.
    return static_cast<float>(seed_ >> 8U) / static_cast<float>(1U << 24U);
}

bool VehicleEffects::dusty(const SceneObject* ground, glm::vec3 at) {
    const Terrain* t = ground != nullptr ? ground->get_component<Terrain>() : nullptr;
    if (t == nullptr) {
        return false;  // not land: a ramp, a wall, a crate, another vehicle
    }
    const bool sealed =
        t->road_surface == RoadSurface::kAsphalt || t->road_surface == RoadSurface::kPackedSnow;
    // Loose ground raises dust everywhere, and so does a sealed terrain with fewer than two road
    // points, which has no stretch of road to be on.
    if (!sealed || t->road.size() < 2) {
        return true;
    }
    // On a sealed road only its shoulders raise dust.
    const glm::vec2 p{at.x, at.z};
    const float half = t->road_width * 0.5F;
    for (std::size_t i = 1; i < t->road.size(); ++i) {
        const glm::vec2 a{t->road[i - 1].x, t->road[i - 1].z};
        const glm::vec2 b{t->road[i].x, t->road[i].z};
        const glm::vec2 ab = b - a;
        const float len = glm::dot(ab, ab);
        // Share of the way along the stretch to the point nearest `p`, seen from above. From (0,
        // 0) to (10, 0), p = (4, 3) gives k = 0.4 and a distance of 3: on a road 8 wide, so no
        // dust. Two equal points would divide by zero; k = 0 then measures to that point.
        const float k = len > 0.0F ? std::clamp(glm::dot(p - a, ab) / len, 0.0F, 1.0F) : 0.0F;
        if (glm::distance(p, a + ab * k) < half) {
            return false;
        }
    }
    return true;
}

int VehicleEffects::due(float& carry, float rate, float dt) {
    // The fraction is carried over, so low rates work at any frame rate: 18 a second at 0.02 s
    // adds 0.36 a frame, and the third frame reaches 1.08, emits one and keeps 0.08.
    carry += std::max(rate, 0.0F) * dt;
    const int n = static_cast<int>(carry);
    carry -= static_cast<float>(n);
    return n;
}

void VehicleEffects::update() {
    ParticleCloud* c = cloud.get();
    const auto dt = static_cast<float>(engine().time().delta());
    // Written as a negation so that a NaN step is turned away as well; it would spoil the carries
    // for good.
    if (c == nullptr || !(dt > 0.0F)) {
        return;
    }
    const SceneObject& o = object();
    const glm::vec3 forward = o.forward();
    const glm::vec3 right = o.rotation() * glm::vec3{1.0F, 0.0F, 0.0F};
    const auto* body = o.get_component<VehicleBody>();
    const float speed = body != nullptr ? std::abs(body->forward_speed()) : 0.0F;
    const float throttle = body != nullptr ? body->controls().throttle : 0.0F;
    // Evenly spread from -spread to +spread.
    auto jitter = [this](float spread) { return (random() - 0.5F) * 2.0F * spread; };

    // Dust from the wheels that touch loose ground.
    const RaycastWheels* wheels = body != nullptr ? body->wheels() : nullptr;
    if (wheels != nullptr && wheels->in_world() && speed > dust_speed) {
        // Rises from 0 at dust_speed to 1 at dust_full_speed; the floor of 0.1 keeps the division
        // sound when the two are equal.
        const float thick =
            std::min(1.0F, (speed - dust_speed) / std::max(dust_full_speed - dust_speed, 0.1F));
        const int n = due(dust_carry_, 18.0F * thick, dt);
        for (int i = 0; i < n; ++i) {
            // Each particle picks a wheel at random and is dropped if that wheel is in the air or
            // on ground without dust. With half the wheels on a sealed road, about half the dust
            // is left.
            const std::size_t w =
                static_cast<std::size_t>(random() * static_cast<float>(wheels->wheels.size()));
            if (w >= wheels->wheels.size() || !wheels->in_contact(w) ||
                !dusty(wheels->ground(w), wheels->contact_point(w))) {
                continue;
            }
            const float r = wheels->wheels[w].radius;
            Particle p;
            // Low behind the wheel: one radius back and 0.4 of a radius above its bottom.
            p.position = wheels->wheel_position(w) - glm::vec3{0.0F, r * 0.6F, 0.0F} - forward * r;
            p.velocity =
                -forward * (speed * 0.2F) + right * jitter(1.0F) + glm::vec3{0.0F, 0.8F + random(), 0.0F};
            // Small, thin and soon gone, so that the chase view sees the vehicle through it.
            p.size = 0.35F + 0.3F * random();
            p.grow = 0.9F + 0.6F * thick;
            p.life = 0.6F + 0.3F * random();
            p.drag = 1.2F;
            p.gravity = -0.3F;
            p.colour = kDust;
            p.colour.a *= 0.5F + 0.3F * thick;
            c->emit(p);
        }
    }
    // Exhaust: a thin wisp at idle, thick with the throttle.
    if (has_exhaust && body != nullptr) {
        // From 4 particles a second at idle to 26 at full throttle.
        const int n = due(smoke_carry_, 4.0F + 22.0F * throttle, dt);
        // `exhaust` is an offset in the vehicle's own axes, so the tip turns and tilts with it.
        const glm::vec3 tip = o.position() + o.rotation() * exhaust;
        for (int i = 0; i < n; ++i) {
            Particle p;
            p.position = tip;
            p.velocity =
                glm::vec3{jitter(0.3F), 1.6F + 1.5F * throttle, jitter(0.3F)} - forward * (speed * 0.6F);
            p.size = 0.1F;
            p.grow = 0.35F + 0.25F * throttle;
            p.life = 0.45F + 0.25F * random();
            p.drag = 1.5F;
            p.gravity = -0.4F;
            p.colour = kExhaust;
            p.colour.a *= 0.6F + 0.4F * throttle;
            c->emit(p);
        }
    }
    // Spray while wading.
    if (in_water() && speed > 0.5F) {
        const int n = due(spray_carry_, 10.0F + 2.0F * speed, dt);
        for (int i = 0; i < n; ++i) {
            Particle p;
            p.position = o.position() + right * jitter(1.4F) + forward * jitter(2.0F);
            p.velocity = right * jitter(2.5F) + glm::vec3{0.0F, 2.0F + 2.0F * random(), 0.0F};
            p.size = 0.4F;
            p.grow = 1.2F;
            p.life = 0.9F;
            p.gravity = 6.0F;
            p.drag = 0.5F;
            p.colour = kSpray;
            c->emit(p);
        }
    }
    // Smoke over whatever burns.
    for (const Ref<SceneObject>& f : fires) {
        const SceneObject* fire = f.get();
        if (fire == nullptr || !fire->active_in_hierarchy()) {
            continue;
        }
        // All fires share one carry: each adds 9 a second, so two give 18 between them, and a
        // particle rises from the fire whose turn fills the carry. Destroyed or inactive fires add
        // nothing.
        const int n = due(fire_carry_, 9.0F, dt);
        for (int i = 0; i < n; ++i) {
            Particle p;
            p.position = fire->position() + glm::vec3{jitter(0.6F), 0.8F, jitter(0.6F)};
            p.velocity = glm::vec3{jitter(0.4F), 2.6F + random(), jitter(0.4F)};
            p.size = 1.0F;
            p.grow = 1.6F;
            p.life = 3.0F + random();
            p.drag = 0.4F;
            p.gravity = -0.2F;
            p.colour = kFireSmoke;
            c->emit(p);
        }
    }
}

void VehicleEffects::on_trigger_enter(SceneObject& other) {
    if (other.tag() != "water") {
        return;
    }
    // Zones may overlap, so they are counted: passing from one into the next while still inside
    // the first makes no second splash.
    if (water_zones_++ == 0) {
        splash(40);
    }
}

void VehicleEffects::on_trigger_exit(SceneObject& other) {
    // An exit without a counted entry must not take the count below zero, or the next entry would
    // not be seen as the first.
    if (other.tag() == "water" && water_zones_ > 0) {
        --water_zones_;
    }
}

void VehicleEffects::splash(int count) {
    ParticleCloud* c = cloud.get();
    if (c == nullptr) {
        return;
    }
    const SceneObject& o = object();
    const glm::vec3 forward = o.forward();
    const glm::vec3 right = o.rotation() * glm::vec3{1.0F, 0.0F, 0.0F};
    for (int i = 0; i < count; ++i) {
        // Each drop goes left or right with equal chance, starting 1 to 2 units out and flying
        // further to that side.
        const float side = random() < 0.5F ? -1.0F : 1.0F;
        Particle p;
        // Along the vehicle the drops start between 0.9 behind and 2.1 ahead of the centre, so
        // most of the burst is at the front.
        p.position = o.position() + right * (side * (1.0F + random())) + forward * ((random() - 0.3F) * 3.0F);
        p.velocity = right * (side * (2.0F + 3.0F * random())) + forward * (1.0F + 2.0F * random()) +
                     glm::vec3{0.0F, 4.0F + 4.0F * random(), 0.0F};
        p.size = 0.5F + 0.5F * random();
        p.grow = 1.5F;
        p.life = 1.1F + 0.4F * random();
        p.gravity = 9.0F;
        p.drag = 0.3F;
        p.colour = kSpray;
        c->emit(p);
    }
}

}  // namespace convoy
