#include <algorithm>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace convoy {

auto PhysicsWorld::Impl::entry_of(const SceneObject& object) const -> ObjectEntry* {
    // An entry watches its object's pose: found from the object, without a search. (The
    // physics world's entries are the only pose watchers; the check below tells this
    // world's from another's.)
    auto* e = static_cast<ObjectEntry*>(object.pose_watcher());
    return e != nullptr && e->world == this ? e : nullptr;
}

auto PhysicsWorld::Impl::entry_for(SceneObject& object) -> ObjectEntry& {
    auto& slot = entries[object.id()];
    if (!slot) {
        slot = std::make_unique<ObjectEntry>(*this, object);
        object.set_pose_watcher(slot.get());
    }
    return *slot;
}

void PhysicsWorld::Impl::queue(ObjectEntry& e) {
    if (!e.queued) {
        e.queued = true;
        moved.push_back(&e);
    }
}

void PhysicsWorld::Impl::teardown(ObjectEntry& e) {
    if (e.vehicle) {
        world->removeAction(e.vehicle.get());
        e.vehicle.reset();
        e.raycaster.reset();
    }
    if (e.wheels != nullptr) {
        e.wheels->in_world_ = false;
        for (auto& w : e.wheels->states_) {
            w.contact = false;
        }
    }
    if (e.rigid) {
        drop_joints_of(e.rigid.get());
        world->removeRigidBody(e.rigid.get());
        e.rigid.reset();
        std::erase(bodies, &e);
    }
    if (e.solid) {
        remove_static(e.solid_place);
        e.solid.reset();
    }
    for (auto& slot : e.colliders) {
        if (slot.zone_place) {
            remove_static(slot.zone_place);
        } else if (slot.trigger_object) {
            world->removeCollisionObject(slot.trigger_object.get());
        }
        slot.trigger_object.reset();
    }
    e.compound.reset();
    for (auto& slot : e.colliders) {
        slot.shape.reset();
    }
}

void PhysicsWorld::Impl::build(ObjectEntry& e) {
    SceneObject& object = *e.object;
    btTransform pose = pose_of(object);
    e.compound = std::make_unique<btCompoundShape>();
    for (std::size_t i = 0; i < e.colliders.size(); ++i) {
        ColliderSlot& slot = e.colliders[i];
        slot.trigger = slot.collider->is_trigger;
        slot.shape = make_shape(slot.collider->shape());
        slot.shape->setUserPointer(slot.collider);
        btTransform local(btQuaternion::getIdentity(), to_bt(slot.collider->center));
        if (slot.trigger) {
            auto zone = std::make_unique<btCollisionObject>();
            zone->setCollisionShape(slot.shape.get());
            zone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    btCollisionObject::CF_STATIC_OBJECT);
            zone->setUserPointer(&e);
            zone->setWorldTransform(pose * local);
            // Mask 0: zones take no part in the simulation's pairs; they are found by
            // the world's own queries after each step. A zone off any body stays where
            // it is placed: it goes into the scenery index.
            if (e.body == nullptr) {
                slot.zone_place =
                    add_static(*zone, btBroadphaseProxy::SensorTrigger, 0, {object.id(), i + 1});
            } else {
                world->addCollisionObject(zone.get(), btBroadphaseProxy::SensorTrigger, 0);
            }
            slot.trigger_object = std::move(zone);
        } else {
            e.compound->addChildShape(local, slot.shape.get());
        }
    }
    e.motion_disc = e.compound->getAngularMotionDisc();
    if (e.body != nullptr) {
        RigidBody& body = *e.body;
        bool kinematic = body.is_kinematic();
        btScalar mass = kinematic ? 0.0F : body.mass();
        btVector3 inertia(0, 0, 0);
        if (!kinematic) {
            if (e.compound->getNumChildShapes() > 0) {
                e.compound->calculateLocalInertia(mass, inertia);
            } else {
                inertia = btVector3(1, 1, 1) * (0.1F * mass);
            }
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.compound.get(), inertia);
        info.m_startWorldTransform = pose;
        e.rigid = std::make_unique<btRigidBody>(info);
        e.rigid->setUserPointer(&e);
        if (kinematic) {
            e.rigid->setCollisionFlags(e.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            e.rigid->setActivationState(DISABLE_DEACTIVATION);
        } else {
            e.rigid->setLinearVelocity(to_bt(velocity_of(body)));
            // Continuous detection against solid shapes, for bodies that move more
            // than half their smallest size in a step.
            btVector3 lo;
            btVector3 hi;
            e.compound->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 extent = hi - lo;
            btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
            if (e.compound->getNumChildShapes() > 0 && smallest > 0) {
                e.rigid->setCcdMotionThreshold(smallest * 0.5F);
                e.rigid->setCcdSweptSphereRadius(smallest * 0.4F);
            }
        }
        world->addRigidBody(e.rigid.get());
        bodies.insert(std::upper_bound(bodies.begin(), bodies.end(), &e, by_object_id), &e);
        if (e.wheels != nullptr && !kinematic) {
            make_vehicle(e);
        }
    } else if (e.compound->getNumChildShapes() > 0) {
        e.solid = std::make_unique<btCollisionObject>();
        e.solid->setCollisionShape(e.compound.get());
        e.solid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        e.solid->setUserPointer(&e);
        e.solid->setWorldTransform(pose);
        e.solid_place =
            add_static(*e.solid, btBroadphaseProxy::StaticFilter,
                       btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, {object.id(), 0});
    }
    e.written_position = object.position();
    e.written_rotation = object.rotation();
    // Its bounds are brought up to date at the next sync, in the world's order, as every
    // object's are after it moves.
    queue(e);
}

// Rebuilds the object's Bullet side after a change; drops the entry when nothing of
// the object is registered any more.
void PhysicsWorld::Impl::rebuild(ObjectEntry& e) {
    if (unsettled != &e) {
        settle();
    }
    unsettled = nullptr;
    teardown(e);
    if (e.colliders.empty() && e.body == nullptr && e.wheels == nullptr) {
        e.object->set_pose_watcher(nullptr);
        std::erase(moved, &e);
        entries.erase(e.object->id());
        return;
    }
    build(e);
}

void PhysicsWorld::Impl::rebuild_later(ObjectEntry& e) {
    if (e.body != nullptr || e.wheels != nullptr || e.colliders.empty()) {
        rebuild(e);
        return;
    }
    if (unsettled != &e) {
        settle();
    }
    teardown(e);
    unsettled = &e;
    // Where the build would have queued it, so that the placing order stays the same.
    queue(e);
}

void PhysicsWorld::Impl::settle() {
    if (ObjectEntry* e = std::exchange(unsettled, nullptr)) {
        build(*e);
    }
}

// Zones and static scenery follow their objects.
void PhysicsWorld::Impl::place_static(ObjectEntry& e) {
    const bool zones = std::any_of(e.colliders.begin(), e.colliders.end(),
                                   [](const ColliderSlot& slot) { return slot.trigger_object != nullptr; });
    if (!e.solid && !zones) {
        return;  // a body without zones: nothing of it follows the object here
    }
    const SceneObject& object = *e.object;
    btTransform pose = pose_of(object);
    if (e.solid) {
        e.solid->setWorldTransform(pose);
        moved_static(*e.solid_place);
    }
    for (auto& slot : e.colliders) {
        if (slot.trigger_object) {
            btTransform local(btQuaternion::getIdentity(), to_bt(slot.collider->center));
            slot.trigger_object->setWorldTransform(pose * local);
            if (slot.zone_place) {
                moved_static(*slot.zone_place);
            } else {
                aabb_updates.push_back(slot.trigger_object.get());
            }
        }
    }
}

// A body whose object game code moved is teleported there; a kinematic body follows its
// object.
void PhysicsWorld::Impl::place_body(ObjectEntry& e) {
    const SceneObject& object = *e.object;
    bool teleported =
        glm::any(glm::greaterThan(glm::abs(object.position() - e.written_position), glm::vec3(1e-5F))) ||
        std::abs(glm::dot(object.rotation(), e.written_rotation)) < 1.0F - 1e-6F;
    if (e.body->is_kinematic()) {
        e.rigid->setWorldTransform(pose_of(object));
        aabb_updates.push_back(e.rigid.get());
    } else if (teleported) {
        btTransform pose = pose_of(object);
        e.rigid->setWorldTransform(pose);
        e.rigid->setInterpolationWorldTransform(pose);
        e.rigid->activate(true);
        aabb_updates.push_back(e.rigid.get());
    }
    e.written_position = object.position();
    e.written_rotation = object.rotation();
}

void PhysicsWorld::Impl::place_moved(bool with_bodies) {
    settle();
    if (moved.empty()) {
        return;
    }
    // In creation order, so that runs are reproducible.
    std::sort(moved.begin(), moved.end(), by_object_id);
    std::size_t kept = 0;
    for (ObjectEntry* e : moved) {
        if (e->rigid && !with_bodies) {
            place_static(*e);
            moved[kept++] = e;  // the body itself is placed at the next sync in
            continue;
        }
        e->queued = false;
        if (e->rigid) {
            place_body(*e);
        }
        place_static(*e);
    }
    moved.resize(kept);
}

void PhysicsWorld::Impl::update_aabbs() {
    // In the world's own order, as a full update would go, so that the broadphase's tree
    // is the same as it would be.
    std::sort(aabb_updates.begin(), aabb_updates.end(),
              [](const btCollisionObject* a, const btCollisionObject* b) {
                  return a->getWorldArrayIndex() < b->getWorldArrayIndex();
              });
    aabb_updates.erase(std::unique(aabb_updates.begin(), aabb_updates.end()), aabb_updates.end());
    for (btCollisionObject* o : aabb_updates) {
        world->bounds_changed(o);
    }
    aabb_updates.clear();
}

void PhysicsWorld::Impl::sync_in() {
    place_moved(true);
    update_aabbs();
}

void PhysicsWorld::Impl::sync_out() {
    for (ObjectEntry* ep : bodies) {
        ObjectEntry& e = *ep;
        const btTransform& t = e.rigid->getWorldTransform();
        if (e.vehicle) {
            // A raycast vehicle adds its suspension and tyre impulses after the step's
            // motion (for the next step), so Bullet's velocity is ahead of the motion by
            // them (at rest: up by gravity x step); the step's own motion is the true one.
            velocity_of(*e.body) = to_glm((t.getOrigin() - e.before_step.getOrigin()) /
                                          static_cast<btScalar>(settings.fixed_step));
        } else {
            velocity_of(*e.body) = to_glm(e.rigid->getLinearVelocity());
        }
        aabb_updates.push_back(e.rigid.get());
        if (e.body->is_kinematic()) {
            continue;
        }
        e.object->set_position(to_glm(t.getOrigin()));
        e.object->set_rotation(to_glm(t.getRotation()));
        e.written_position = e.object->position();
        e.written_rotation = e.object->rotation();
    }
    // Zones on (or under) moved objects follow them before the zone tests.
    place_moved(false);
    update_aabbs();
}

void PhysicsWorld::add_collider(Collider& collider) {
    if (Impl::ObjectEntry* unsettled = impl_->unsettled;
        unsettled != nullptr && unsettled->object != &collider.object()) {
        impl_->settle();  // before a new entry is made, as that entry's build would
    }
    Impl::ObjectEntry& e = impl_->entry_for(collider.object());
    for (const auto& slot : e.colliders) {
        if (slot.collider == &collider) {
            return;
        }
    }
    serial_of(collider) = impl_->next_serial++;
    Impl::ColliderSlot slot;
    slot.collider = &collider;
    e.colliders.push_back(std::move(slot));
    impl_->rebuild_later(e);
}

void PhysicsWorld::remove_collider(Collider& collider) {
    Impl::ObjectEntry* e = impl_->entry_of(collider.object());
    if (e == nullptr) {
        return;
    }
    if (impl_->unsettled != e) {
        impl_->settle();
    }
    auto it = std::find_if(e->colliders.begin(), e->colliders.end(),
                           [&](const Impl::ColliderSlot& s) { return s.collider == &collider; });
    if (it == e->colliders.end()) {
        return;
    }
    impl_->teardown(*e);
    e->colliders.erase(it);
    impl_->end_pairs_of(collider);  // before the serial is cleared: pairs are keyed by it
    serial_of(collider) = 0;
    // The exits may have changed the world; look the entry up again.
    if (Impl::ObjectEntry* again = impl_->entry_of(collider.object())) {
        impl_->rebuild_later(*again);
    }
}

void PhysicsWorld::collider_changed(Collider& collider) {
    if (Impl::ObjectEntry* e = impl_->entry_of(collider.object())) {
        for (const auto& slot : e->colliders) {
            if (slot.collider == &collider) {
                impl_->rebuild(*e);
                return;
            }
        }
    }
}

void PhysicsWorld::add_body(RigidBody& body) {
    Impl::ObjectEntry& e = impl_->entry_for(body.object());
    if (e.body == &body) {
        return;
    }
    if (e.body != nullptr) {
        impl_->engine.log().write("physics: object \"" + body.object().name() +
                                  "\" already has a RigidBody; the second one is ignored");
        return;
    }
    e.body = &body;
    impl_->rebuild(e);
}

void PhysicsWorld::remove_body(RigidBody& body) {
    Impl::ObjectEntry* e = impl_->entry_of(body.object());
    if (e == nullptr || e->body != &body) {
        return;
    }
    e->body = nullptr;
    impl_->rebuild(*e);
}

void PhysicsWorld::body_changed(RigidBody& body) {
    Impl::ObjectEntry* e = impl_->entry_of(body.object());
    if (e != nullptr && e->body == &body) {
        impl_->rebuild(*e);
    }
}

void PhysicsWorld::set_body_velocity(RigidBody& body, glm::vec3 velocity) {
    Impl::ObjectEntry* e = impl_->entry_of(body.object());
    if (e != nullptr && e->body == &body && e->rigid && !body.is_kinematic()) {
        e->rigid->setLinearVelocity(to_bt(velocity));
        e->rigid->activate(true);
    }
}

void PhysicsWorld::stop_body(RigidBody& body) {
    Impl::ObjectEntry* e = impl_->entry_of(body.object());
    if (e != nullptr && e->body == &body && e->rigid && !body.is_kinematic()) {
        e->rigid->setLinearVelocity(btVector3(0, 0, 0));
        e->rigid->setAngularVelocity(btVector3(0, 0, 0));
        e->rigid->activate(true);
    }
}

}  // namespace convoy
