#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/engine.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_object.h"

namespace convoy {

namespace {

// Contact points up to this separation (world units) count as touching.
constexpr btScalar kTouching = 1e-4F;
// A body that moved less than this in a step is not swept through trigger zones.
constexpr btScalar kSweepMinMove = 1e-5F;
// Smallest box half extent or sphere radius; Bullet misbehaves on degenerate shapes.
constexpr float kMinExtent = 1e-3F;

btVector3 to_bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 to_glm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btQuaternion to_bt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat to_glm(const btQuaternion& q) {
    return glm::quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                     static_cast<float>(q.z()));
}
btTransform pose_of(const SceneObject& object) {
    return btTransform(to_bt(object.rotation()), to_bt(object.position()));
}

std::unique_ptr<btCollisionShape> make_shape(const ColliderShape& shape) {
    if (shape.kind == ColliderShape::Kind::kSphere) {
        return std::make_unique<btSphereShape>(std::max(shape.radius, kMinExtent));
    }
    glm::vec3 half = glm::max(shape.size * 0.5F, glm::vec3(kMinExtent));
    return std::make_unique<btBoxShape>(to_bt(half));
}

// The collider of a shape met in a query: for a body's compound shape, the child `index`.
Collider* collider_of(const btCollisionObjectWrapper* wrap, int index) {
    const btCollisionShape* shape = wrap->getCollisionShape();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes()) {
            return nullptr;
        }
        shape = compound->getChildShape(index);
    }
    return static_cast<Collider*>(shape->getUserPointer());
}

// Wheel rays of a raycast vehicle: they meet solid shapes only (never trigger zones, nor
// the vehicle's own body), static scenery included.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Closest final : btCollisionWorld::ClosestRayResultCallback {
            Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), self(s) {}
            const btCollisionObject* self;
            [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (other == self || !other->hasContactResponse()) {
                    return false;
                }
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        };
        Closest hit(from, to, &self_);
        world_.rayTest(from, to, hit);
        if (!hit.hasHit() || hit.m_collisionObject == nullptr) {
            return nullptr;
        }
        result.m_hitPointInWorld = hit.m_hitPointWorld;
        result.m_hitNormalInWorld = hit.m_hitNormalWorld.safeNormalize();
        result.m_distFraction = hit.m_closestHitFraction;
        // The vehicle only tests the pointer for null.
        return const_cast<btCollisionObject*>(
            hit.m_collisionObject);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject& self_;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct ColliderSlot {
        Collider* collider = nullptr;
        bool trigger = false;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> trigger_object;  // triggers: a standalone zone
    };

    // Everything the world holds for one scene object: its body (if any), its solid
    // colliders as one compound shape, and its trigger zones.
    struct ObjectEntry {
        SceneObject* object = nullptr;
        RigidBody* body = nullptr;
        std::vector<ColliderSlot> colliders;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        std::unique_ptr<btCollisionObject> solid;  // static scenery, when there is no body
        // Wheels on a dynamic body: a raycast vehicle acting on `rigid`.
        RaycastWheels* wheels = nullptr;
        std::unique_ptr<WheelRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> vehicle;
        // The pose last written to or read from the object; a different pose means game
        // code moved the object, and the body is teleported.
        glm::vec3 written_position{0.0F};
        glm::quat written_rotation{1.0F, 0.0F, 0.0F, 0.0F};
        btTransform before_step = btTransform::getIdentity();
        [[nodiscard]] bool dynamic() const { return rigid != nullptr && !body->is_kinematic(); }
    };

    struct JointEntry {
        BreakableJoint* joint = nullptr;
        std::unique_ptr<btPoint2PointConstraint> constraint;
        btRigidBody* body_a = nullptr;
        btRigidBody* body_b = nullptr;
        btJointFeedback feedback;
        bool pivot_known = false;
        btVector3 pivot_b{0, 0, 0};  // in body B's frame, or in the world without B
    };

    // Trigger pairs by the colliders' serials: (trigger, other), or (lower, higher) when
    // both are triggers.
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct TriggerPair {
        Ref<Collider> trigger;
        Ref<Collider> other;
        Ref<SceneObject> trigger_object;
        Ref<SceneObject> other_object;
        bool entered = false;  // its enter has been dispatched
    };

    struct Event {
        enum class Kind { kTriggerEnter, kTriggerExit, kCollisionEnter, kJointBreak };
        Kind kind = Kind::kTriggerEnter;
        Ref<SceneObject> a;
        Ref<SceneObject> b;
        PairKey key{0, 0};
        bool in_pairs = false;  // a trigger enter of a pair kept in `pairs`
        float force = 0.0F;
    };

    Impl(Engine& e, const PhysicsSettings& s) : engine(e), settings(s) {
        world->setGravity(to_bt(s.gravity));
    }
    ~Impl() {
        for (auto& j : joints) {
            if (j->constraint) {
                world->removeConstraint(j->constraint.get());
            }
        }
        joints.clear();
        for (auto& [id, e] : entries) {
            teardown(*e);
        }
        entries.clear();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Bullet's pieces, in construction order (destroyed in reverse).
    std::unique_ptr<btDefaultCollisionConfiguration> config =
        std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher.get(), broadphase.get(), solver.get(), config.get());

    Engine& engine;
    PhysicsSettings settings;
    // By object id, so that iteration follows creation order and runs are reproducible.
    std::map<unsigned long long, std::unique_ptr<ObjectEntry>> entries;
    std::vector<std::unique_ptr<JointEntry>> joints;
    std::map<PairKey, TriggerPair> pairs;
    std::set<std::pair<unsigned long long, unsigned long long>> contacts;
    std::uint64_t next_serial = 1;
    std::uint64_t steps = 0;
    double accumulator = 0.0;

    // --- Registration -----------------------------------------------------------------

    ObjectEntry* entry_of(const SceneObject& object) const {
        auto it = entries.find(object.id());
        return it == entries.end() ? nullptr : it->second.get();
    }
    ObjectEntry& entry_for(SceneObject& object) {
        auto& slot = entries[object.id()];
        if (!slot) {
            slot = std::make_unique<ObjectEntry>();
            slot->object = &object;
        }
        return *slot;
    }

    void teardown(ObjectEntry& e) {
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
        }
        if (e.solid) {
            world->removeCollisionObject(e.solid.get());
            e.solid.reset();
        }
        for (auto& slot : e.colliders) {
            if (slot.trigger_object) {
                world->removeCollisionObject(slot.trigger_object.get());
                slot.trigger_object.reset();
            }
        }
        e.compound.reset();
        for (auto& slot : e.colliders) {
            slot.shape.reset();
        }
    }

    void build(ObjectEntry& e) {
        SceneObject& object = *e.object;
        btTransform pose = pose_of(object);
        e.compound = std::make_unique<btCompoundShape>();
        for (auto& slot : e.colliders) {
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
                // the world's own queries after each step.
                world->addCollisionObject(zone.get(), btBroadphaseProxy::SensorTrigger, 0);
                slot.trigger_object = std::move(zone);
            } else {
                e.compound->addChildShape(local, slot.shape.get());
            }
        }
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
                e.rigid->setCollisionFlags(e.rigid->getCollisionFlags() |
                                           btCollisionObject::CF_KINEMATIC_OBJECT);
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
            if (e.wheels != nullptr && !kinematic) {
                make_vehicle(e);
            }
        } else if (e.compound->getNumChildShapes() > 0) {
            e.solid = std::make_unique<btCollisionObject>();
            e.solid->setCollisionShape(e.compound.get());
            e.solid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            e.solid->setUserPointer(&e);
            e.solid->setWorldTransform(pose);
            world->addCollisionObject(e.solid.get(), btBroadphaseProxy::StaticFilter,
                                      btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        e.written_position = object.position();
        e.written_rotation = object.rotation();
    }

    void make_vehicle(ObjectEntry& e) {
        RaycastWheels& wheels = *e.wheels;
        const WheelTuning& t = wheels.tuning;
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = t.suspension_stiffness;
        tuning.m_suspensionCompression = t.damping_compression;
        tuning.m_suspensionDamping = t.damping_relaxation;
        tuning.m_maxSuspensionTravelCm = t.max_suspension_travel * 100.0F;
        tuning.m_frictionSlip = t.friction_slip;
        tuning.m_maxSuspensionForce = t.max_suspension_force;
        e.raycaster = std::make_unique<WheelRaycaster>(*world, *e.rigid);
        e.vehicle = std::make_unique<btRaycastVehicle>(tuning, e.rigid.get(), e.raycaster.get());
        // The object's axes: +X right, +Y up, +Z forward.
        e.vehicle->setCoordinateSystem(0, 1, 2);
        for (const WheelMount& mount : wheels.wheels) {
            btWheelInfo& info =
                e.vehicle->addWheel(to_bt(mount.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    std::max(mount.suspension_rest_length, 0.0F),
                                    std::max(mount.radius, kMinExtent), tuning, false);
            info.m_rollInfluence = t.roll_influence;
        }
        // A vehicle left asleep would not answer its controls.
        e.rigid->setActivationState(DISABLE_DEACTIVATION);
        world->addAction(e.vehicle.get());
        wheels.states_.resize(wheels.wheels.size());
        wheels.in_world_ = true;
        read_wheels(e);
    }

    // Controls of every wheel set go to Bullet before a step.
    void push_wheels() {
        for (auto& [id, ep] : entries) {
            ObjectEntry& e = *ep;
            if (!e.vehicle) {
                continue;
            }
            auto& states = e.wheels->states_;
            for (int i = 0; i < e.vehicle->getNumWheels(); ++i) {
                const auto& s = states[static_cast<std::size_t>(i)];
                e.vehicle->applyEngineForce(s.engine_force, i);
                // Bullet brakes by impulse per step.
                e.vehicle->setBrake(static_cast<btScalar>(s.brake * settings.fixed_step), i);
                e.vehicle->setSteeringValue(s.steering, i);
            }
        }
    }

    static void read_wheels(ObjectEntry& e) {
        auto& states = e.wheels->states_;
        for (int i = 0; i < e.vehicle->getNumWheels(); ++i) {
            const btWheelInfo& info = e.vehicle->getWheelInfo(i);
            auto& s = states[static_cast<std::size_t>(i)];
            s.contact = info.m_raycastInfo.m_isInContact;
            s.position = to_glm(info.m_worldTransform.getOrigin());
            s.spin = static_cast<float>(info.m_rotation);
        }
    }

    // Rebuilds the object's Bullet side after a change; drops the entry when nothing of
    // the object is registered any more.
    void rebuild(ObjectEntry& e) {
        teardown(e);
        if (e.colliders.empty() && e.body == nullptr && e.wheels == nullptr) {
            entries.erase(e.object->id());
            return;
        }
        build(e);
    }

    void drop_joints_of(const btRigidBody* rigid) {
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
    void ensure_joints() {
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
            if (!j->pivot_known) {
                btVector3 world_pivot = own->rigid->getWorldTransform() * pivot_a;
                j->pivot_b =
                    other != nullptr ? other->getWorldTransform().inverse() * world_pivot : world_pivot;
                j->pivot_known = true;
            }
            if (other != nullptr) {
                j->constraint =
                    std::make_unique<btPoint2PointConstraint>(*own->rigid, *other, pivot_a, j->pivot_b);
            } else {
                j->constraint = std::make_unique<btPoint2PointConstraint>(*own->rigid, pivot_a);
                j->constraint->setPivotB(j->pivot_b);
            }
            if (std::isfinite(joint.break_force)) {
                // Bullet breaks by impulse per step.
                j->constraint->setBreakingImpulseThreshold(
                    static_cast<btScalar>(std::max(0.0F, joint.break_force) * settings.fixed_step));
            }
            j->feedback = btJointFeedback();
            j->constraint->setJointFeedback(&j->feedback);
            j->constraint->enableFeedback(true);
            world->addConstraint(j->constraint.get(), true);
            j->body_a = own->rigid.get();
            j->body_b = other;
        }
    }

    // --- Transforms -------------------------------------------------------------------

    // Zones and static scenery follow their objects.
    void place_static(ObjectEntry& e) {
        const SceneObject& object = *e.object;
        btTransform pose = pose_of(object);
        if (e.solid) {
            e.solid->setWorldTransform(pose);
        }
        for (auto& slot : e.colliders) {
            if (slot.trigger_object) {
                btTransform local(btQuaternion::getIdentity(), to_bt(slot.collider->center));
                slot.trigger_object->setWorldTransform(pose * local);
            }
        }
    }

    void sync_in() {
        for (auto& [id, ep] : entries) {
            ObjectEntry& e = *ep;
            const SceneObject& object = *e.object;
            if (e.rigid) {
                bool moved = glm::any(glm::greaterThan(glm::abs(object.position() - e.written_position),
                                                       glm::vec3(1e-5F))) ||
                             std::abs(glm::dot(object.rotation(), e.written_rotation)) < 1.0F - 1e-6F;
                if (e.body->is_kinematic()) {
                    e.rigid->setWorldTransform(pose_of(object));
                } else if (moved) {
                    btTransform pose = pose_of(object);
                    e.rigid->setWorldTransform(pose);
                    e.rigid->setInterpolationWorldTransform(pose);
                    e.rigid->activate(true);
                }
                e.written_position = object.position();
                e.written_rotation = object.rotation();
            }
            place_static(e);
        }
        world->updateAabbs();
    }

    void sync_out() {
        for (auto& [id, ep] : entries) {
            ObjectEntry& e = *ep;
            if (!e.rigid) {
                continue;
            }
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
            if (e.body->is_kinematic()) {
                continue;
            }
            e.object->set_position(to_glm(t.getOrigin()));
            e.object->set_rotation(to_glm(t.getRotation()));
            e.written_position = e.object->position();
            e.written_rotation = e.object->rotation();
        }
        // Zones on (or under) moved objects follow them before the zone tests.
        for (auto& [id, ep] : entries) {
            place_static(*ep);
        }
        world->updateAabbs();
    }

    // --- Queries ----------------------------------------------------------------------

    // Every collider whose shape touches `self`'s shape.
    struct TouchQuery final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::uint32_t layer_mask = kAllLayers;
        std::vector<Collider*> found;
        [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (other == self || other->getUserPointer() == nullptr) {
                return false;
            }
            const auto* e = static_cast<const ObjectEntry*>(other->getUserPointer());
            return ((1U << static_cast<unsigned>(e->object->layer())) & layer_mask) != 0;
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int /*part0*/,
                                 int index0, const btCollisionObjectWrapper* w1, int /*part1*/,
                                 int index1) override {
            if (point.getDistance() > kTouching) {
                return 0;
            }
            bool self_first = w0->getCollisionObject() == self;
            Collider* c = self_first ? collider_of(w1, index1) : collider_of(w0, index0);
            if (c != nullptr && std::find(found.begin(), found.end(), c) == found.end()) {
                found.push_back(c);
            }
            return 0;
        }
    };

    // Every trigger zone that a moving shape's path meets, with the fraction of the path.
    struct ZoneSweep final : btCollisionWorld::ConvexResultCallback {
        const ObjectEntry* self = nullptr;
        std::vector<std::pair<Collider*, btScalar>> hits;
        [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* e = static_cast<const ObjectEntry*>(other->getUserPointer());
            return e != nullptr && e != self &&
                   (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                 bool /*normal_in_world*/) override {
            auto* c =
                static_cast<Collider*>(result.m_hitCollisionObject->getCollisionShape()->getUserPointer());
            if (c != nullptr) {
                hits.emplace_back(c, result.m_hitFraction);
            }
            // The closest fraction stays 1, so every zone on the path is reported.
            return m_closestHitFraction;
        }
    };

    std::vector<Collider*> overlap_sphere(glm::vec3 center, float radius, std::uint32_t mask) {
        sync_in();
        btSphereShape sphere(std::max(radius, kMinExtent));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
        TouchQuery query;
        query.self = &probe;
        query.layer_mask = mask;
        world->contactTest(&probe, query);
        std::vector<Collider*> found;
        // Result order follows registration, so a run is reproducible.
        for (auto& [id, e] : entries) {
            for (auto& slot : e->colliders) {
                if (std::find(query.found.begin(), query.found.end(), slot.collider) != query.found.end()) {
                    found.push_back(slot.collider);
                }
            }
        }
        return found;
    }

    // --- Stepping ---------------------------------------------------------------------

    [[nodiscard]] static bool has_body(const ObjectEntry* e) { return e != nullptr && e->body != nullptr; }

    // The key of a candidate pair, or nothing when the pair raises no trigger events.
    std::optional<PairKey> pair_key(Collider& trigger, Collider& other) const {
        if (&trigger == &other || &trigger.object() == &other.object()) {
            return std::nullopt;
        }
        const ObjectEntry* te = entry_of(trigger.object());
        const ObjectEntry* oe = entry_of(other.object());
        if (!has_body(te) && !has_body(oe)) {
            return std::nullopt;
        }
        std::uint64_t a = serial_of(trigger);
        std::uint64_t b = serial_of(other);
        if (a == 0 || b == 0) {
            return std::nullopt;
        }
        if (other.is_trigger && b < a) {
            std::swap(a, b);
        }
        return PairKey{a, b};
    }

    struct Candidate {
        Collider* first = nullptr;  // the key's first collider
        Collider* second = nullptr;
        btScalar fraction = 2;  // along the sweep; 2 when only found overlapping
    };

    void add_candidate(std::map<PairKey, Candidate>& into, Collider& trigger, Collider& other,
                       btScalar fraction) {
        std::optional<PairKey> key = pair_key(trigger, other);
        if (!key) {
            return;
        }
        bool trigger_first = serial_of(trigger) == key->first;
        auto [it, fresh] = into.try_emplace(*key);
        if (fresh) {
            it->second.first = trigger_first ? &trigger : &other;
            it->second.second = trigger_first ? &other : &trigger;
        }
        it->second.fraction = std::min(it->second.fraction, fraction);
    }

    void collect_joint_breaks(std::vector<Event>& events) {
        for (auto& j : joints) {
            if (!j->constraint || j->constraint->isEnabled()) {
                continue;
            }
            btScalar force =
                std::max(j->feedback.m_appliedForceBodyA.length(), j->feedback.m_appliedForceBodyB.length());
            if (force <= 0) {
                force =
                    std::abs(j->constraint->getAppliedImpulse()) / static_cast<btScalar>(settings.fixed_step);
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

    void collect_collisions(std::vector<Event>& events) {
        std::set<std::pair<unsigned long long, unsigned long long>> now;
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
            if (now.insert(key).second && contacts.count(key) == 0) {
                Event ev;
                ev.kind = Event::Kind::kCollisionEnter;
                ev.a = oa;
                ev.b = ob;
                events.push_back(std::move(ev));
            }
        }
        contacts = std::move(now);
    }

    void collect_triggers(std::vector<Event>& events) {
        std::map<PairKey, Candidate> touching;
        for (auto& [id, e] : entries) {
            for (auto& slot : e->colliders) {
                if (!slot.trigger_object) {
                    continue;
                }
                TouchQuery query;
                query.self = slot.trigger_object.get();
                world->contactTest(slot.trigger_object.get(), query);
                for (Collider* other : query.found) {
                    add_candidate(touching, *slot.collider, *other, 2);
                }
            }
        }
        std::map<PairKey, Candidate> swept;
        for (auto& [id, e] : entries) {
            if (!e->dynamic()) {
                continue;
            }
            btTransform from = e->before_step;
            btTransform to = e->rigid->getWorldTransform();
            if ((to.getOrigin() - from.getOrigin()).length() < kSweepMinMove &&
                std::abs(to.getRotation().dot(from.getRotation())) > 1.0F - 1e-7F) {
                continue;
            }
            for (int c = 0; c < e->compound->getNumChildShapes(); ++c) {
                const auto* shape = static_cast<const btConvexShape*>(e->compound->getChildShape(c));
                auto* mover = static_cast<Collider*>(shape->getUserPointer());
                const btTransform& local = e->compound->getChildTransform(c);
                ZoneSweep sweep;
                sweep.self = e.get();
                world->convexSweepTest(shape, from * local, to * local, sweep);
                for (auto& [zone, fraction] : sweep.hits) {
                    add_candidate(swept, *zone, *mover, fraction);
                }
            }
        }
        // Exits first: pairs that no longer touch.
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (touching.count(it->first) != 0) {
                ++it;
                continue;
            }
            if (it->second.entered) {
                Event ev;
                ev.kind = Event::Kind::kTriggerExit;
                ev.a = it->second.trigger_object;
                ev.b = it->second.other_object;
                ev.key = it->first;
                events.push_back(std::move(ev));
            }
            swept.erase(it->first);  // a body leaving a zone it was in: no new entry
            it = pairs.erase(it);
        }
        // Enters, in the order along the movers' paths; a zone crossed within the step
        // gets its exit right after its enter.
        struct Entry {
            PairKey key;
            Candidate c;
            bool stays = false;
        };
        std::vector<Entry> entering;
        for (auto& [key, c] : touching) {
            if (pairs.count(key) == 0) {
                Candidate with = c;
                if (auto s = swept.find(key); s != swept.end()) {
                    with.fraction = std::min(with.fraction, s->second.fraction);
                }
                entering.push_back({key, with, true});
            }
        }
        for (auto& [key, c] : swept) {
            if (touching.count(key) == 0 && pairs.count(key) == 0) {
                entering.push_back({key, c, false});
            }
        }
        std::stable_sort(entering.begin(), entering.end(),
                         [](const Entry& x, const Entry& y) { return x.c.fraction < y.c.fraction; });
        for (auto& en : entering) {
            Event ev;
            ev.kind = Event::Kind::kTriggerEnter;
            ev.a = &en.c.first->object();
            ev.b = &en.c.second->object();
            ev.key = en.key;
            ev.in_pairs = en.stays;
            if (en.stays) {
                TriggerPair pair;
                pair.trigger = en.c.first;
                pair.other = en.c.second;
                pair.trigger_object = ev.a;
                pair.other_object = ev.b;
                pairs.emplace(en.key, std::move(pair));
            }
            events.push_back(ev);
            if (!en.stays) {
                ev.kind = Event::Kind::kTriggerExit;
                events.push_back(std::move(ev));
            }
        }
    }

    // Sends each event to both objects; what a hook changed in the world (a zone
    // deactivated, an object destroyed) is respected by the events after it.
    void dispatch(std::vector<Event>& events) {
        for (auto& ev : events) {
            switch (ev.kind) {
                case Event::Kind::kJointBreak:
                    if (SceneObject* a = ev.a.get()) {
                        engine.dispatch_joint_break(*a, ev.force);
                    }
                    break;
                case Event::Kind::kCollisionEnter:
                    send_both(ev, [this](SceneObject& r, SceneObject& o) {
                        engine.dispatch_collision_enter(r, o);
                    });
                    break;
                case Event::Kind::kTriggerEnter:
                    if (ev.in_pairs) {
                        auto it = pairs.find(ev.key);
                        if (it == pairs.end()) {
                            break;  // one side left the world before its turn
                        }
                        it->second.entered = true;
                    }
                    send_both(
                        ev, [this](SceneObject& r, SceneObject& o) { engine.dispatch_trigger_enter(r, o); });
                    break;
                case Event::Kind::kTriggerExit:
                    send_both(ev,
                              [this](SceneObject& r, SceneObject& o) { engine.dispatch_trigger_exit(r, o); });
                    break;
            }
        }
    }

    template <typename Send>
    static void send_both(const Event& ev, Send send) {
        if (SceneObject* a = ev.a.get()) {
            if (SceneObject* b = ev.b.get()) {
                send(*a, *b);
            }
        }
        if (SceneObject* b = ev.b.get()) {
            if (SceneObject* a = ev.a.get()) {
                send(*b, *a);
            }
        }
    }

    void fixed_step() {
        // Poses first: a joint made in this step takes its pivots from where game code put
        // the bodies, not from where they were before.
        sync_in();
        ensure_joints();
        for (auto& [id, e] : entries) {
            if (e->dynamic()) {
                e->before_step = e->rigid->getWorldTransform();
            }
        }
        push_wheels();
        auto dt = static_cast<btScalar>(settings.fixed_step);
        world->stepSimulation(dt, 0, dt);
        ++steps;
        for (auto& [id, e] : entries) {
            if (e->vehicle) {
                read_wheels(*e);
            }
        }
        sync_out();
        std::vector<Event> events;
        collect_joint_breaks(events);
        collect_collisions(events);
        collect_triggers(events);
        dispatch(events);
    }

    // Ends every trigger pair of `collider` at once: an exit to the other side (and to the
    // collider's own object, unless it is on its way out).
    void end_pairs_of(Collider& collider) {
        std::uint64_t serial = serial_of(collider);
        std::vector<Event> exits;
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first.first != serial && it->first.second != serial) {
                ++it;
                continue;
            }
            if (it->second.entered) {
                Event ev;
                ev.kind = Event::Kind::kTriggerExit;
                ev.a = it->second.trigger_object;
                ev.b = it->second.other_object;
                exits.push_back(std::move(ev));
            }
            it = pairs.erase(it);
        }
        for (auto& ev : exits) {
            for (int side = 0; side < 2; ++side) {
                SceneObject* receiver = side == 0 ? ev.a.get() : ev.b.get();
                SceneObject* other = side == 0 ? ev.b.get() : ev.a.get();
                if (receiver != nullptr && other != nullptr && !receiver->destroy_requested()) {
                    engine.dispatch_trigger_exit(*receiver, *other);
                }
            }
        }
    }
};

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
    for (auto& [id, e] : impl_->entries) {
        if (e->rigid) {
            e->rigid->setGravity(to_bt(units_per_second_squared));
            e->rigid->activate(true);
        }
    }
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius,
                                                    std::uint32_t layer_mask) const {
    return impl_->overlap_sphere(center, radius, layer_mask);
}

void PhysicsWorld::add_collider(Collider& collider) {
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
    impl_->rebuild(e);
}

void PhysicsWorld::remove_collider(Collider& collider) {
    Impl::ObjectEntry* e = impl_->entry_of(collider.object());
    if (e == nullptr) {
        return;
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
        impl_->rebuild(*again);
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
    if (e == nullptr || e->wheels != &wheels) {
        return;
    }
    impl_->teardown(*e);
    e->wheels = nullptr;
    impl_->rebuild(*e);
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
