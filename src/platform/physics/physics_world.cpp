#include "platform/physics/physics_world.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

// The world's frame step, its events and its public face. The rest of the world lives
// beside it by concern: world_bodies.cpp (bodies, colliders and static scenery, and their
// poses), world_triggers.cpp (trigger pairs and their enters and exits), world_sweeps.cpp
// (sweeps of moving bodies through zones, and the world's queries), world_joints.cpp
// (breakable joints and raycast wheel sets); world_impl.h holds what they share.
namespace convoy {

void PhysicsWorld::Impl::collect_collisions(std::vector<Event>& events) {
    std::vector<ContactKey>& now = contacts_scratch;
    now.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const auto* ea = static_cast<const ObjectEntry*>(a->getUserPointer());
        const auto* eb = static_cast<const ObjectEntry*>(b->getUserPointer());
        if (ea == nullptr || eb == nullptr || ea == eb || !a->hasContactResponse() ||
            !b->hasContactResponse()) {
            continue;
        }
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p) {
            touching = m->getContactPoint(p).getDistance() <= kTouching;
        }
        if (!touching) {
            continue;
        }
        SceneObject* oa = ea->object;
        SceneObject* ob = eb->object;
        if (ob->id() < oa->id()) {
            std::swap(oa, ob);
        }
        auto key = std::make_pair(oa->id(), ob->id());
        if (std::find(now.begin(), now.end(), key) != now.end()) {
            continue;
        }
        now.push_back(key);
        if (!std::binary_search(contacts.begin(), contacts.end(), key)) {
            Event ev;
            ev.kind = Event::Kind::kCollisionEnter;
            ev.a = oa;
            ev.b = ob;
            events.push_back(std::move(ev));
        }
    }
    std::sort(now.begin(), now.end());
    contacts.swap(now);
}

// Sends each event to both objects; what a hook changed in the world (a zone
// deactivated, an object destroyed) is respected by the events after it.
void PhysicsWorld::Impl::dispatch(std::vector<Event>& events) {
    for (auto& ev : events) {
        switch (ev.kind) {
            case Event::Kind::kJointBreak:
                if (SceneObject* a = ev.a.get()) {
                    engine.dispatch_joint_break(*a, ev.force);
                }
                break;
            case Event::Kind::kCollisionEnter:
                send_both(ev,
                          [this](SceneObject& r, SceneObject& o) { engine.dispatch_collision_enter(r, o); });
                break;
            case Event::Kind::kTriggerEnter:
                if (ev.in_pairs) {
                    auto it = pairs.find(ev.key);
                    if (it == pairs.end()) {
                        break;  // one side left the world before its turn
                    }
                    it->second.entered = true;
                }
                send_both(ev,
                          [this](SceneObject& r, SceneObject& o) { engine.dispatch_trigger_enter(r, o); });
                break;
            case Event::Kind::kTriggerExit:
                send_both(ev, [this](SceneObject& r, SceneObject& o) { engine.dispatch_trigger_exit(r, o); });
                break;
        }
    }
}

void PhysicsWorld::Impl::fixed_step() {
    // Poses first: a joint made in this step takes its pivots from where game code put
    // the bodies, not from where they were before.
    sync_in();
    settle_scenery();
    ensure_joints();
    for (ObjectEntry* e : bodies) {
        if (e->dynamic()) {
            e->before_step = e->rigid->getWorldTransform();
        }
    }
    push_wheels();
    auto dt = static_cast<btScalar>(settings.fixed_step);
    world->stepSimulation(dt, 0, dt);
    ++steps;
    for (ObjectEntry* e : bodies) {
        if (e->vehicle) {
            read_wheels(*e);
        }
    }
    sync_out();
    // The kept buffer, taken for the step: a hook that steps the world again gets its own.
    std::vector<Event> events;
    events.swap(events_scratch);
    collect_joint_breaks(events);
    collect_collisions(events);
    collect_triggers(events);
    dispatch(events);
    events.clear();
    events_scratch.swap(events);
}

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : settings_(settings), impl_(std::make_unique<Impl>(engine, settings)) {
    if (!(settings_.fixed_step > 0.0)) {
        engine.log().write("physics: fixed step " + std::to_string(settings_.fixed_step) +
                           " s is not above 0; using 1/60 s");
        settings_.fixed_step = 1.0 / 60.0;
        impl_->settings.fixed_step = settings_.fixed_step;
    }
    if (settings_.max_steps_per_frame < 1) {
        settings_.max_steps_per_frame = 1;
        impl_->settings.max_steps_per_frame = 1;
    }
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::install(Engine& engine, PhysicsSettings settings) {
    PhysicsWorld& world = engine.services().set(std::make_unique<PhysicsWorld>(engine, settings));
    // Looked up at each frame, so a world replaced or removed later is never called dead.
    engine.set_physics_step([&engine](double scaled_step) {
        if (auto* w = engine.services().find<PhysicsWorld>()) {
            w->step(scaled_step);
        }
    });
    for (RigidBody* b : engine.find_components<RigidBody>()) {
        if (b->is_active_and_enabled()) {
            world.add_body(*b);
        }
    }
    for (Collider* c : engine.find_components<Collider>()) {
        if (c->is_active_and_enabled()) {
            world.add_collider(*c);
        }
    }
    for (BreakableJoint* j : engine.find_components<BreakableJoint>()) {
        if (j->is_active_and_enabled()) {
            world.add_joint(*j);
        }
    }
    for (RaycastWheels* w : engine.find_components<RaycastWheels>()) {
        if (w->is_active_and_enabled()) {
            world.add_wheels(*w);
        }
    }
    return world;
}

void PhysicsWorld::step(double scaled_seconds) {
    if (!(scaled_seconds > 0.0)) {
        return;
    }
    impl_->accumulator += scaled_seconds;
    int run = 0;
    // The small slack keeps a frame of exactly one fixed step from being rounded away.
    while (impl_->accumulator + 1e-9 >= settings_.fixed_step) {
        if (run == settings_.max_steps_per_frame) {
            impl_->accumulator = 0.0;
            break;
        }
        impl_->accumulator -= settings_.fixed_step;
        impl_->fixed_step();
        ++run;
    }
    impl_->accumulator = std::max(0.0, impl_->accumulator);
}

void PhysicsWorld::step_fixed() {
    impl_->fixed_step();
}

std::uint64_t PhysicsWorld::steps_run() const {
    return impl_->steps;
}

void PhysicsWorld::set_gravity(glm::vec3 units_per_second_squared) {
    settings_.gravity = units_per_second_squared;
    impl_->world->setGravity(to_bt(units_per_second_squared));
    for (Impl::ObjectEntry* e : impl_->bodies) {
        e->rigid->setGravity(to_bt(units_per_second_squared));
        e->rigid->activate(true);
    }
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius,
                                                    std::uint32_t layer_mask) const {
    std::vector<Collider*> found;
    impl_->overlap_sphere(center, radius, layer_mask, found);
    return found;
}

void PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, std::uint32_t layer_mask,
                                  std::vector<Collider*>& found) const {
    impl_->overlap_sphere(center, radius, layer_mask, found);
}
std::optional<float> PhysicsWorld::cast_sphere_static(glm::vec3 from, glm::vec3 to, float radius,
                                                      std::uint32_t layer_mask) const {
    return impl_->cast_sphere_static(from, to, radius, layer_mask);
}

std::uint64_t& PhysicsWorld::serial_of(Collider& collider) {
    return collider.physics_serial_;
}

glm::vec3& PhysicsWorld::velocity_of(RigidBody& body) {
    return body.velocity_;
}

void PhysicsWorld::mark_broken(BreakableJoint& joint) {
    joint.broken_ = true;
}

}  // namespace convoy
