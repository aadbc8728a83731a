/*
 * Couples two features to the Bullet world: raycast wheels on a rigid body, and breakable joints
 * that hold two points together. Wheels reach it through an object's entry, which is rebuilt at
 * each change. A joint is only listed at first, and ensure_joints gives it a constraint once its
 * bodies exist. Controls flow in through push_wheels, while contacts and joint breaks flow out
 * through read_wheels and collect_joint_breaks. One index names the same wheel in the mounts, the
 * states, Bullet's vehicle and the raycaster's hits.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace convoy {

// Bullet does not say which wheel a ray belongs to, so the order of calls decides: the vehicle
// casts once per wheel, in index order, and next_ counts along.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
        Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestRayResultCallback(a, b), self(s) {}
        const btCollisionObject* self;
        [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const {
            const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Without the first test a wheel's ray could hit its own chassis; the second lets rays
            // pass through objects that give no contact response.
            if (other == self || !other->hasContactResponse()) {
                return false;
            }
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    Closest hit(from, to, &self_);
    world_.rayTest(from, to, hit);
    // Counts misses too, or later wheels would shift: if wheel 0 misses and wheel 1 hits, slot 0
    // holds null and slot 1 the object.
    const std::size_t wheel = next_++;
    if (wheel < hits_.size()) {
        hits_[wheel] = hit.hasHit() ? hit.m_collisionObject : nullptr;
    }
    if (!hit.hasHit() || hit.m_collisionObject == nullptr) {
        return nullptr;
    }
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.safeNormalize();
    // Bullet turns the fraction into suspension length. With rest length 0.5 and radius 0.3 the
    // ray is 0.8 long, so a fraction of 0.75 puts the hit at 0.6 and the suspension at 0.3.
    result.m_distFraction = hit.m_closestHitFraction;
    // The vehicle only tests the pointer for null.
    return const_cast<btCollisionObject*>(
        hit.m_collisionObject);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

// Needs both the rigid body and the wheels in the entry. The vehicle keeps plain pointers to the
// body and the raycaster, so both must outlive its use.
void PhysicsWorld::Impl::make_vehicle(ObjectEntry& e) {
    RaycastWheels& wheels = *e.wheels;
    const WheelTuning& t = wheels.tuning;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = t.suspension_stiffness;
    tuning.m_suspensionCompression = t.damping_compression;
    tuning.m_suspensionDamping = t.damping_relaxation;
    // Bullet takes this one length in centimetres: 0.3 becomes 30.
    tuning.m_maxSuspensionTravelCm = t.max_suspension_travel * 100.0F;
    tuning.m_frictionSlip = t.friction_slip;
    tuning.m_maxSuspensionForce = t.max_suspension_force;
    e.raycaster = std::make_unique<WheelRaycaster>(*world, *e.rigid, wheels.wheels.size());
    e.vehicle = std::make_unique<btRaycastVehicle>(tuning, e.rigid.get(), e.raycaster.get());
    // The object's axes: +X right, +Y up, +Z forward.
    e.vehicle->setCoordinateSystem(0, 1, 2);
    for (const WheelMount& mount : wheels.wheels) {
        btWheelInfo& info = e.vehicle->addWheel(
            to_bt(mount.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
            std::max(mount.suspension_rest_length, 0.0F), std::max(mount.radius, kMinExtent), tuning, false);
        // Roll influence is not part of Bullet's tuning struct, so it is set on each wheel after
        // adding.
        info.m_rollInfluence = t.roll_influence;
    }
    // A vehicle left asleep would not answer its controls.
    e.rigid->setActivationState(DISABLE_DEACTIVATION);
    world->addAction(e.vehicle.get());
    // Resizing keeps the states already there, so controls set earlier survive a rebuild with the
    // same wheel count.
    wheels.states_.resize(wheels.wheels.size());
    wheels.in_world_ = true;
    // Gives the states wheel positions before the first step; no ray has been cast yet, so contact
    // reads false.
    read_wheels(e);
}

// Controls of every wheel set go to Bullet before a step.
void PhysicsWorld::Impl::push_wheels() {
    for (ObjectEntry* ep : bodies) {
        ObjectEntry& e = *ep;
        if (!e.vehicle) {
            continue;
        }
        // Must precede the step's rays, because castRay assigns hits to wheels by counting.
        e.raycaster->begin_step();
        auto& states = e.wheels->states_;
        for (int i = 0; i < e.vehicle->getNumWheels(); ++i) {
            const auto& s = states[static_cast<std::size_t>(i)];
            // Bullet multiplies engine force by the time step itself, so it goes over unscaled.
            // The brake is not: 600 with a step of 0.02 is passed as 12.
            e.vehicle->applyEngineForce(s.engine_force, i);
            // Bullet brakes by impulse per step.
            e.vehicle->setBrake(static_cast<btScalar>(s.brake * settings.fixed_step), i);
            e.vehicle->setSteeringValue(s.steering, i);
        }
    }
}

void PhysicsWorld::Impl::read_wheels(ObjectEntry& e) {
    auto& states = e.wheels->states_;
    for (int i = 0; i < e.vehicle->getNumWheels(); ++i) {
        const btWheelInfo& info = e.vehicle->getWheelInfo(i);
        auto& s = states[static_cast<std::size_t>(i)];
        s.contact = info.m_raycastInfo.m_isInContact;
        s.position = to_glm(info.m_worldTransform.getOrigin());
        // Every object of the world carries its entry; Bullet's vehicle keeps only that the
        // wheel touched something.
        const btCollisionObject* ground = s.contact ? e.raycaster->hit(static_cast<std::size_t>(i)) : nullptr;
        const auto* under =
            ground != nullptr ? static_cast<const ObjectEntry*>(ground->getUserPointer()) : nullptr;
        // Set again only when it changes: a ref costs a count of the object's token.
        if (SceneObject* met = under != nullptr ? under->object : nullptr; s.ground.get() != met) {
            s.ground = met;
        }
        // Zero is also a valid world position, so readers must check contact first.
        s.contact_point = s.contact ? to_glm(info.m_raycastInfo.m_contactPointWS) : glm::vec3(0.0F);
        s.spin = static_cast<float>(info.m_rotation);
    }
}

// The entry and its pivot stay, so ensure_joints can make the constraint again. The argument must
// not be null: a joint pinned to the world has a null body_b and would match.
void PhysicsWorld::Impl::drop_joints_of(const btRigidBody* rigid) {
    for (auto& j : joints) {
        if (j->constraint && (j->body_a == rigid || j->body_b == rigid)) {
            world->removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->body_a = nullptr;
            j->body_b = nullptr;
        }
    }
}

// Makes the Bullet constraint of every joint whose bodies are both present.
void PhysicsWorld::Impl::ensure_joints() {
    for (auto& j : joints) {
        BreakableJoint& joint = *j->joint;
        if (j->constraint || joint.broken()) {
            continue;
        }
        ObjectEntry* own = entry_of(joint.object());
        if (own == nullptr || !own->rigid) {
            continue;
        }
        btRigidBody* other = nullptr;
        if (RigidBody* connected = joint.connected_body.get()) {
            ObjectEntry* e = entry_of(connected->object());
            if (e == nullptr || e->body != connected || !e->rigid) {
                continue;  // made once the other body is in the world
            }
            other = e->rigid.get();
        }
        btVector3 pivot_a = to_bt(joint.anchor);
        // Fixed at the first making, so a joint made again pulls back to the same spot. With
        // unrotated bodies at heights 5 and 10 and an anchor 1 up, the world pivot is at 6 and
        // pivot_b at -4.
        if (!j->pivot_known) {
            btVector3 world_pivot = own->rigid->getWorldTransform() * pivot_a;
            j->pivot_b = other != nullptr ? other->getWorldTransform().inverse() * world_pivot : world_pivot;
            j->pivot_known = true;
        }
        if (other != nullptr) {
            j->constraint =
                std::make_unique<btPoint2PointConstraint>(*own->rigid, *other, pivot_a, j->pivot_b);
        } else {
            j->constraint = std::make_unique<btPoint2PointConstraint>(*own->rigid, pivot_a);
            // The one-body constructor takes the world pivot from the body's current pose; this
            // restores the saved one.
            j->constraint->setPivotB(j->pivot_b);
        }
        if (std::isfinite(joint.break_force)) {
            // Bullet breaks by impulse per step.
            j->constraint->setBreakingImpulseThreshold(
                static_cast<btScalar>(std::max(0.0F, joint.break_force) * settings.fixed_step));
        }
        // Bullet keeps the address of this field. Entries are held by unique_ptr, so it stays put
        // when the joint list grows.
        j->feedback = btJointFeedback();
        j->constraint->setJointFeedback(&j->feedback);
        j->constraint->enableFeedback(true);
        // The flag turns off collision between the two linked bodies.
        world->addConstraint(j->constraint.get(), true);
        j->body_a = own->rigid.get();
        j->body_b = other;
    }
}

// Bullet disables a constraint whose impulse reaches its threshold, so a disabled one here counts
// as broken.
void PhysicsWorld::Impl::collect_joint_breaks(std::vector<Event>& events) {
    for (auto& j : joints) {
        if (!j->constraint || j->constraint->isEnabled()) {
            continue;
        }
        btScalar force =
            std::max(j->feedback.m_appliedForceBodyA.length(), j->feedback.m_appliedForceBodyB.length());
        if (force <= 0) {
            // Turns impulse per step back into force, the reverse of the threshold's scaling: 6
            // over a step of 0.02 gives 300.
            force = std::abs(j->constraint->getAppliedImpulse()) / static_cast<btScalar>(settings.fixed_step);
        }
        world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->body_a = nullptr;
        j->body_b = nullptr;
        mark_broken(*j->joint);
        Event ev;
        ev.kind = Event::Kind::kJointBreak;
        ev.a = &j->joint->object();
        ev.force = static_cast<float>(force);
        events.push_back(std::move(ev));
    }
}

void PhysicsWorld::add_joint(BreakableJoint& joint) {
    for (const auto& j : impl_->joints) {
        if (j->joint == &joint) {
            return;
        }
    }
    auto entry = std::make_unique<Impl::JointEntry>();
    entry->joint = &joint;
    impl_->joints.push_back(std::move(entry));
}

void PhysicsWorld::remove_joint(BreakableJoint& joint) {
    auto& joints = impl_->joints;
    auto it = std::find_if(joints.begin(), joints.end(), [&](const auto& j) { return j->joint == &joint; });
    if (it == joints.end()) {
        return;
    }
    // The world holds a plain pointer, so the constraint must leave it before erase destroys it.
    if ((*it)->constraint) {
        impl_->world->removeConstraint((*it)->constraint.get());
    }
    joints.erase(it);
}

void PhysicsWorld::add_wheels(RaycastWheels& wheels) {
    Impl::ObjectEntry& e = impl_->entry_for(wheels.object());
    if (e.wheels == &wheels) {
        return;
    }
    if (e.wheels != nullptr) {
        impl_->engine.log().write("physics: object \"" + wheels.object().name() +
                                  "\" already has RaycastWheels; the second set is ignored");
        return;
    }
    e.wheels = &wheels;
    impl_->rebuild(e);
}

void PhysicsWorld::remove_wheels(RaycastWheels& wheels) {
    Impl::ObjectEntry* e = impl_->entry_of(wheels.object());
    // Removing a second set that add_wheels ignored ends here and leaves the first set working.
    if (e == nullptr || e->wheels != &wheels) {
        return;
    }
    // Teardown runs while the entry still points to the wheels; the rebuild then sees none.
    impl_->teardown(*e);
    e->wheels = nullptr;
    impl_->rebuild(*e);
}

}  // namespace convoy
