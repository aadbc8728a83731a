/*
 * Rebuilds the physics content of a running scene as plain Bullet objects and advances that copy
 * with wheel controls taken from the original. The constructor makes zones as it meets them, then
 * one body per object with its vehicle, and joints last, because they look up the bodies already
 * built. Recording flattens the wheels into one list and stepping deals it out again by position
 * alone, so both sides must go through the wheels in the same order. The world holds raw pointers
 * to what the implementation struct owns.
 */
#include "bullet_floor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/engine.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/heightfield_shape.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"

namespace convoy::bench {

namespace {

constexpr btScalar kStep = 1.0F / 60.0F;

btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

btTransform pose(const SceneObject& o) {
    // glm's quaternion constructor takes w first but Bullet's takes it last, so the parts are
    // passed by name.
    const glm::quat r = o.rotation();
    return btTransform(btQuaternion(r.x, r.y, r.z, r.w), bt(o.position()));
}

}  // namespace

// Wheel sets outside the physics world add no entries, so later sets move up: after a set of 4
// wheels, the next set's first wheel is at index 4.
FrameControls record_controls(const Engine& engine) {
    FrameControls all;
    for (RaycastWheels* set : engine.find_components<RaycastWheels>()) {
        if (!set->in_world()) {
            continue;
        }
        for (std::size_t i = 0; i < set->wheels.size(); ++i) {
            all.push_back({set->engine_force(i), set->brake(i), set->steering(i)});
        }
    }
    return all;
}

// Member order matters: the world is constructed from the four members above it, and what it
// points to is declared below it, so is destroyed first.
struct BulletFloor::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghost_pairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    Impl() {
        world.setGravity(btVector3(0, -9.81F, 0));
        // Bullet fills a ghost object's overlap list only through this callback.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    }
    // The world must forget its raw pointers before the vectors free them. Constraints go before
    // bodies, since removing a constraint also touches the bodies it links.
    ~Impl() {
        for (auto& v : vehicles) {
            world.removeAction(v.get());
        }
        for (auto& c : constraints) {
            world.removeConstraint(c.get());
        }
        for (auto& o : objects) {
            world.removeCollisionObject(o.get());
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The result is owned by shapes and keeps its address as the vector grows. A heightfield
    // without samples falls through to the box.
    btCollisionShape* shape_of(const Collider& c) {
        const ColliderShape s = c.shape();
        if (s.kind == ColliderShape::Kind::kHeightfield && s.heightfield) {
            // The ground: Bullet's heightfield shape over the level's samples.
            shapes.push_back(make_heightfield_shape(s.heightfield));
        } else if (s.kind == ColliderShape::Kind::kSphere) {
            shapes.push_back(std::make_unique<btSphereShape>(std::max(s.radius, 1e-3F)));
        } else {
            // Bullet wants half extents: a size of 2 gives 1, and a flat side of 0 becomes 0.001
            // instead of a degenerate box.
            shapes.push_back(std::make_unique<btBoxShape>(bt(glm::max(s.size * 0.5F, glm::vec3(1e-3F)))));
        }
        return shapes.back().get();
    }

    void add_zone(const SceneObject& o, const Collider& c) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(shape_of(c));
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_STATIC_OBJECT);
        // The centre is in the object's space, so the object's rotation turns it too.
        ghost->setWorldTransform(pose(o) * btTransform(btQuaternion::getIdentity(), bt(c.center)));
        // Zones pair with moving bodies only.
        world.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::DefaultFilter);
        objects.push_back(std::move(ghost));
    }

    // A null body gives an immovable object. Each collider becomes a child of one compound at its
    // own centre, so an object stays a single Bullet body however many colliders it has.
    btRigidBody* add_object(const SceneObject& o, const std::vector<const Collider*>& solids,
                            const RigidBody* body) {
        auto compound = std::make_unique<btCompoundShape>();
        for (const Collider* c : solids) {
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(c->center)), shape_of(*c));
        }
        const bool dynamic = body != nullptr && !body->is_kinematic();
        // Bullet treats mass 0 as not movable by forces.
        const btScalar mass = dynamic ? body->mass() : 0.0F;
        btVector3 inertia(0, 0, 0);
        if (dynamic && compound->getNumChildShapes() > 0) {
            compound->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        // There is no motion state, so the starting pose has to come from here.
        info.m_startWorldTransform = pose(o);
        auto rigid = std::make_unique<btRigidBody>(info);
        if (body != nullptr && body->is_kinematic()) {
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rigid->setActivationState(DISABLE_DEACTIVATION);
        }
        if (dynamic && compound->getNumChildShapes() > 0) {
            btVector3 lo;
            btVector3 hi;
            compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 extent = hi - lo;
            const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
            // Swept collision guards fast bodies against passing through thin things. For a 2 x 1
            // x 4 m body the smallest side is 1, so the sweep starts above 0.5 m per step, which
            // is 30 m/s at 60 steps a second, with a sphere of radius 0.4.
            rigid->setCcdMotionThreshold(smallest * 0.5F);
            rigid->setCcdSweptSphereRadius(smallest * 0.4F);
        }
        shapes.push_back(std::move(compound));
        world.addRigidBody(rigid.get());
        btRigidBody* raw = rigid.get();
        objects.push_back(std::move(rigid));
        return raw;
    }

    void add_vehicle(btRigidBody& chassis, const RaycastWheels& set) {
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = set.tuning.suspension_stiffness;
        tuning.m_suspensionCompression = set.tuning.damping_compression;
        tuning.m_suspensionDamping = set.tuning.damping_relaxation;
        // Bullet takes this one in centimetres: 0.3 m becomes 30.
        tuning.m_maxSuspensionTravelCm = set.tuning.max_suspension_travel * 100.0F;
        tuning.m_frictionSlip = set.tuning.friction_slip;
        tuning.m_maxSuspensionForce = set.tuning.max_suspension_force;
        auto vehicle = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster.get());
        // Axis indices for right, up and forward: x, y and z.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (const WheelMount& m : set.wheels) {
            btWheelInfo& w = vehicle->addWheel(bt(m.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               m.suspension_rest_length, m.radius, tuning, false);
            // Roll influence is not part of Bullet's tuning struct, so it is set on each wheel
            // after adding it.
            w.m_rollInfluence = set.tuning.roll_influence;
        }
        // A chassis that fell asleep would not respond to the engine force.
        chassis.setActivationState(DISABLE_DEACTIVATION);
        world.addAction(vehicle.get());
        vehicles.push_back(std::move(vehicle));
    }
};

BulletFloor::BulletFloor(const Engine& engine, bool update_all_bounds) : impl_(std::make_unique<Impl>()) {
    impl_->world.setForceUpdateAllAabbs(update_all_bounds);
    // Every active collider, grouped by object in scene order.
    std::map<const SceneObject*, std::vector<const Collider*>> solids;
    // The map is sorted by address, which can differ between runs; this list keeps the order in
    // which bodies enter the world.
    std::vector<const SceneObject*> order;
    for (Collider* c : engine.find_components<Collider>()) {
        if (!c->is_active_and_enabled()) {
            continue;
        }
        if (c->is_trigger) {
            impl_->add_zone(c->object(), *c);
            continue;
        }
        auto [it, fresh] = solids.try_emplace(&c->object());
        if (fresh) {
            order.push_back(&c->object());
        }
        it->second.push_back(c);
    }
    std::map<const RigidBody*, btRigidBody*> rigid_of;
    for (RigidBody* b : engine.find_components<RigidBody>()) {
        // Bodies without a solid collider still need an entry, with an empty collider list, so
        // that joints can find them.
        if (b->is_active_and_enabled() && solids.count(&b->object()) == 0) {
            order.push_back(&b->object());
            solids[&b->object()];
        }
    }
    for (const SceneObject* o : order) {
        const RigidBody* body = o->get_component<RigidBody>();
        // With its body inactive, an object's colliders are built as static.
        if (body != nullptr && !body->is_active_and_enabled()) {
            body = nullptr;
        }
        btRigidBody* rigid = impl_->add_object(*o, solids[o], body);
        if (body != nullptr) {
            rigid_of[body] = rigid;
            const auto* set = o->get_component<RaycastWheels>();
            if (set != nullptr && set->is_active_and_enabled() && !body->is_kinematic()) {
                impl_->add_vehicle(*rigid, *set);
            }
        }
    }
    for (BreakableJoint* j : engine.find_components<BreakableJoint>()) {
        const auto* own = j->object().get_component<RigidBody>();
        // An object without a body yields null, which is never a key here, so its joint is
        // skipped.
        if (!j->is_active_and_enabled() || j->broken() || rigid_of.count(own) == 0) {
            continue;
        }
        btRigidBody* a = rigid_of[own];
        const btVector3 pivot_a = bt(j->anchor);
        // The anchor goes through world space into the other body's space. Unrotated, with a at z
        // 0, an anchor at z -3 and b at z -5, the pivot in b is z 2.
        const btVector3 world_pivot = a->getWorldTransform() * pivot_a;
        std::unique_ptr<btPoint2PointConstraint> constraint;
        if (const RigidBody* other = j->connected_body.get();
            other != nullptr && rigid_of.count(other) != 0) {
            btRigidBody* b = rigid_of[other];
            constraint = std::make_unique<btPoint2PointConstraint>(
                *a, *b, pivot_a, b->getWorldTransform().inverse() * world_pivot);
        } else {
            // With no usable second body, the anchor is pinned to its present point in the world.
            constraint = std::make_unique<btPoint2PointConstraint>(*a, pivot_a);
        }
        if (std::isfinite(j->break_force)) {
            // Bullet compares impulse per step, not force: 6000 N becomes 100 N s. An infinite
            // force keeps the default, which does not break.
            constraint->setBreakingImpulseThreshold(std::max(0.0F, j->break_force) * kStep);
        }
        // True turns off collision between the two linked bodies.
        impl_->world.addConstraint(constraint.get(), true);
        impl_->constraints.push_back(std::move(constraint));
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
BulletFloor::~BulletFloor() = default;

void BulletFloor::step(const FrameControls& controls) {
    std::size_t next = 0;
    for (auto& v : impl_->vehicles) {
        // If the list runs out early, the remaining wheels keep their last values.
        for (int i = 0; i < v->getNumWheels() && next < controls.size(); ++i, ++next) {
            const WheelControls& c = controls[next];
            v->applyEngineForce(c.engine_force, i);
            // Bullet's brake is an impulse per step, while engine force is scaled by the step
            // inside Bullet: a brake of 600 becomes 10.
            v->setBrake(c.brake * kStep, i);
            v->setSteeringValue(c.steering, i);
        }
    }
    // Zero substeps makes Bullet advance once by exactly the given time, with no accumulator or
    // interpolation.
    impl_->world.stepSimulation(kStep, 0, kStep);
}

std::size_t BulletFloor::objects() const {
    return impl_->objects.size();
}

}  // namespace convoy::bench
