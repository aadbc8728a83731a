#pragma once

// The physics world's private side: what PhysicsWorld::Impl holds and the helpers its
// source files share. Only the physics library includes this header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/heightfield_shape.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/stepping_world.h"

namespace convoy {

// Contact points up to this separation (world units) count as touching.
inline constexpr btScalar kTouching = 1e-4F;
// A body that moved less than this in a step is not swept through trigger zones.
inline constexpr btScalar kSweepMinMove = 1e-5F;
// Added around a body's path (world units) when looking for zones it could meet.
inline constexpr btScalar kSweepMargin = 0.5F;
// Added around a body's bounds when looking for the zones it touches: more than Bullet's
// broadphase adds to the bounds it keeps (its contact breaking threshold).
inline constexpr btScalar kZoneSlack = 0.05F;
// Smallest box half extent or sphere radius; Bullet misbehaves on degenerate shapes.
inline constexpr float kMinExtent = 1e-3F;
// Static scenery and zones off any body stay out of Bullet's world while they are far from
// every moving body (Bullet walks every object of its world at every step, however far).
// One is put into the world when a moving body's bounds come within kSceneryReach of its
// bounds (world units), or a query's bounds meet them; it is taken out when every moving
// body is farther than kSceneryLeave. The reach is wide, so that everything of a level's
// course stays in while its vehicles drive it, and Bullet's objects and pairs, and so the
// simulation, are what they would be with all scenery in.
inline constexpr btScalar kSceneryReach = 1000;
inline constexpr btScalar kSceneryLeave = 1200;
// The index is settled again only once a moving body has gone this far from where it was at
// the last settling (or the moving bodies changed, or scenery was added); until then nothing
// can have come near or gone far.
inline constexpr btScalar kScenerySlack = 50;

inline btVector3 to_bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion to_bt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat to_glm(const btQuaternion& q) {
    return glm::quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                     static_cast<float>(q.z()));
}
inline btTransform pose_of(const SceneObject& object) {
    return btTransform(to_bt(object.rotation()), to_bt(object.position()));
}

inline std::unique_ptr<btCollisionShape> make_shape(const ColliderShape& shape) {
    if (shape.kind == ColliderShape::Kind::kHeightfield && shape.heightfield) {
        return make_heightfield_shape(shape.heightfield);
    }
    if (shape.kind == ColliderShape::Kind::kSphere) {
        return std::make_unique<btSphereShape>(std::max(shape.radius, kMinExtent));
    }
    glm::vec3 half = glm::max(shape.size * 0.5F, glm::vec3(kMinExtent));
    return std::make_unique<btBoxShape>(to_bt(half));
}

// The collider of a shape met in a query: for a body's compound shape, the child `index`.
inline Collider* collider_of(const btCollisionObjectWrapper* wrap, int index) {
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
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self, std::size_t wheels)
        : world_(world), self_(self), hits_(wheels, nullptr) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    // The vehicle casts one ray per wheel, in wheel order, in each step: the count starts
    // again before each step, so that each hit is known by its wheel.
    void begin_step() { next_ = 0; }
    // What wheel `index`'s ray met in the last step (null: nothing).
    [[nodiscard]] const btCollisionObject* hit(std::size_t index) const {
        return index < hits_.size() ? hits_[index] : nullptr;
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject& self_;
    std::vector<const btCollisionObject*> hits_;
    std::size_t next_ = 0;
};

struct PhysicsWorld::Impl {
    // A static object of the scenery index: in Bullet's world or out of it.
    struct SceneryPlace {
        btCollisionObject* object = nullptr;
        btDbvtNode* leaf = nullptr;
        btDbvtNode* zone_leaf = nullptr;  // zones: in the tree of zones too
        int group = 0;
        int mask = 0;
        bool in_world = true;
        // Its place in registration order (object id, then solid first and zones by slot),
        // so that objects coming back in together come in a reproducible order.
        std::pair<unsigned long long, std::size_t> order{0, 0};
        std::uint64_t near_round = 0;  // the last settling that found a moving body near
    };

    struct ColliderSlot {
        Collider* collider = nullptr;
        bool trigger = false;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> trigger_object;  // triggers: a standalone zone
        std::unique_ptr<SceneryPlace> zone_place;           // a zone off any body
    };

    // Everything the world holds for one scene object: its body (if any), its solid
    // colliders as one compound shape, and its trigger zones.
    // It watches its object's pose, and queues itself in `moved` when the pose changes.
    struct ObjectEntry final : PoseWatcher {
        ObjectEntry(Impl& w, SceneObject& o) : world(&w), object(&o) {}
        ~ObjectEntry() = default;
        ObjectEntry(const ObjectEntry&) = delete;
        ObjectEntry& operator=(const ObjectEntry&) = delete;
        void pose_dirtied(SceneObject& /*object*/) override {
            if (!queued) {
                queued = true;
                world->moved.push_back(this);
            }
        }
        Impl* world = nullptr;
        SceneObject* object = nullptr;
        // In `moved`: its object's pose changed since it was last placed.
        bool queued = false;
        RigidBody* body = nullptr;
        std::vector<ColliderSlot> colliders;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        std::unique_ptr<btCollisionObject> solid;  // static scenery, when there is no body
        std::unique_ptr<SceneryPlace> solid_place;
        // Wheels on a dynamic body: a raycast vehicle acting on `rigid`.
        RaycastWheels* wheels = nullptr;
        std::unique_ptr<WheelRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> vehicle;
        // The pose last written to or read from the object; a different pose means game
        // code moved the object, and the body is teleported.
        glm::vec3 written_position{0.0F};
        glm::quat written_rotation{1.0F, 0.0F, 0.0F, 0.0F};
        btTransform before_step = btTransform::getIdentity();
        // The compound's angular motion disc, worked out once it is built (for the sweeps).
        btScalar motion_disc = 0;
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

    struct Candidate {
        Collider* first = nullptr;  // the key's first collider
        Collider* second = nullptr;
        btScalar fraction = 2;  // along the sweep; 2 when only found overlapping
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
            e->object->set_pose_watcher(nullptr);
        }
        entries.clear();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Bullet's pools of contact manifolds and collision algorithms: its default, 4096 of each,
    // is several MB touched page by page when the world is made (most of a short run's
    // start-up). A level needs far fewer; beyond the pools Bullet takes them from the heap.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    // Bullet's pieces, in construction order (destroyed in reverse).
    std::unique_ptr<btDefaultCollisionConfiguration> config =
        std::make_unique<btDefaultCollisionConfiguration>(pool_sizes());
    std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<SteppingWorld> world =
        std::make_unique<SteppingWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Every static object (scenery and zones off any body), in the world or out of it; and
    // of them the zones.
    btDbvt scenery;
    btDbvt zone_tree;
    std::size_t scenery_out = 0;  // how many are out of the world
    // The indexed objects now in Bullet's world.
    std::vector<SceneryPlace*> scenery_in;
    std::vector<SceneryPlace*> scenery_found;
    std::vector<SceneryPlace*> scenery_coming;
    btNodeStack scenery_stack;
    std::uint64_t scenery_round = 0;
    // The moving bodies and where they were at the last settling.
    std::vector<std::pair<const ObjectEntry*, btVector3>> settled_at;
    bool scenery_added = false;

    Engine& engine;
    PhysicsSettings settings;
    // By object id, so that iteration follows creation order and runs are reproducible.
    std::map<unsigned long long, std::unique_ptr<ObjectEntry>> entries;
    std::vector<std::unique_ptr<JointEntry>> joints;
    // The entries with a rigid body, by object id.
    std::vector<ObjectEntry*> bodies;
    // Entries whose objects moved (or were built) since they were last placed.
    std::vector<ObjectEntry*> moved;
    // The entry whose build rebuild_later put off (torn down until then), or null.
    ObjectEntry* unsettled = nullptr;
    std::map<PairKey, TriggerPair> pairs;
    // Nodes of pairs that ended, for the next pairs to begin.
    std::vector<std::map<PairKey, TriggerPair>::node_type> spare_pairs;
    // Pairs of object ids in solid contact after the last step, sorted.
    using ContactKey = std::pair<unsigned long long, unsigned long long>;
    std::vector<ContactKey> contacts;

    // Working space of the step, kept so that a step allocates nothing once warm.
    struct KeyedCandidate {
        PairKey key;
        Candidate c;
        bool stays = false;    // entering: the pair stays (it touches after the step)
        bool dropped = false;  // swept: a pair that was in `pairs` and has left
    };
    std::vector<btCollisionObject*> aabb_updates;
    std::vector<KeyedCandidate> touching_scratch;
    std::vector<KeyedCandidate> swept_scratch;
    std::vector<KeyedCandidate> entering_scratch;
    std::vector<std::pair<Collider*, btScalar>> sweep_hits;
    std::vector<btCollisionObject*> query_objects;
    std::vector<Collider*> query_colliders;
    std::vector<ContactKey> contacts_scratch;
    std::vector<Event> events_scratch;
    std::uint64_t next_serial = 1;
    std::uint64_t steps = 0;
    double accumulator = 0.0;

    struct TouchQuery;
    struct ZoneSweep;
    struct ZoneGather;

    // --- Bodies and statics (world_bodies.cpp) ----------------------------------------
    ObjectEntry* entry_of(const SceneObject& object) const;
    ObjectEntry& entry_for(SceneObject& object);
    void teardown(ObjectEntry& e);
    void build(ObjectEntry& e);
    // Rebuilds the object's Bullet side after a change; drops the entry when nothing of
    // the object is registered any more.
    void rebuild(ObjectEntry& e);
    // The same for an object without a body or wheels (scenery, zones), put off until the
    // world is next used for anything else: colliders added to (or taken from) one object
    // one after another then build its compound once, not once per collider. Nothing can
    // tell the two apart: the world sees the same Bullet objects made in the same order.
    void rebuild_later(ObjectEntry& e);
    // Builds the entry put off by rebuild_later, if any.
    void settle();
    void queue(ObjectEntry& e);
    // Zones and static scenery follow their objects.
    void place_static(ObjectEntry& e);
    void place_body(ObjectEntry& e);
    // Places the entries whose objects moved: their zones and scenery, and their bodies
    // too when `with_bodies`.
    void place_moved(bool with_bodies);
    // Brings the bounds of what was placed up to date in the broadphase.
    void update_aabbs();
    // Before a step (and a query): what game code moved since is placed in the world.
    void sync_in();
    // After a step: bodies write their poses to their objects, and what moved with them
    // is placed.
    void sync_out();
    static bool by_object_id(const ObjectEntry* a, const ObjectEntry* b) {
        return a->object->id() < b->object->id();
    }
    [[nodiscard]] static bool has_body(const ObjectEntry* e) { return e != nullptr && e->body != nullptr; }

    // --- The scenery index (world_scenery.cpp) ----------------------------------------
    // Adds a static object to Bullet's world and to the index.
    std::unique_ptr<SceneryPlace> add_static(btCollisionObject& object, int group, int mask,
                                             std::pair<unsigned long long, std::size_t> order);
    void remove_static(std::unique_ptr<SceneryPlace>& place);
    // After the object moved: its bounds in the index (and in the world, when it is in).
    void moved_static(SceneryPlace& place);
    // Before a step: what the moving bodies come near is put in, what they left is taken out.
    void settle_scenery();
    [[nodiscard]] bool settled_near() const;
    // Before a query: what the query's bounds meet is put in.
    void bring_in(const btVector3& lo, const btVector3& hi);
    // The index's objects whose bounds meet the box, into scenery_found.
    void find_scenery(const btVector3& lo, const btVector3& hi);
    void put_in(std::vector<SceneryPlace*>& places);
    // The bounds of a body and of the zones it carries; its origin when it has no shape.
    static void mover_bounds(const ObjectEntry& e, btVector3& lo, btVector3& hi);
    struct SceneryGather;

    // --- Joints and wheels (world_joints.cpp) -----------------------------------------
    void make_vehicle(ObjectEntry& e);
    // Controls of every wheel set go to Bullet before a step.
    void push_wheels();
    static void read_wheels(ObjectEntry& e);
    void drop_joints_of(const btRigidBody* rigid);
    // Makes the Bullet constraint of every joint whose bodies are both present.
    void ensure_joints();
    void collect_joint_breaks(std::vector<Event>& events);

    // --- Sweeps and queries (world_sweeps.cpp) ----------------------------------------
    struct BoundsQuery;
    // Every object of ours (but `self`) whose broadphase bounds overlap `self`'s bounds;
    // valid until the next call.
    const std::vector<btCollisionObject*>& objects_near(const btCollisionObject& self);
    // Every collider of `other` whose shape touches `self`'s shape; valid until the next call.
    const std::vector<Collider*>& touching_colliders(btCollisionObject& self, btCollisionObject& other);
    void overlap_sphere(glm::vec3 center, float radius, std::uint32_t mask, std::vector<Collider*>& found);
    // PhysicsWorld::cast_sphere_static: against the scenery index itself, in the world or
    // out of it, so that the query brings nothing into Bullet's world.
    std::optional<float> cast_sphere_static(glm::vec3 from, glm::vec3 to, float radius, std::uint32_t mask);
    // Every zone that a moving body's shapes crossed in the step, with the fraction of the
    // path at which each met it.
    void sweep_movers(std::vector<KeyedCandidate>& swept);
    // The zones in the world (but the body's own) whose bounds meet the box; valid until
    // the next call (or objects_near).
    const std::vector<btCollisionObject*>& zones_near(const ObjectEntry& self, const btVector3& lo,
                                                      const btVector3& hi);
    // Whether the bounds of any zone that a sweep of the body could enter come near its path
    // from `from` to `to`.
    bool zone_near_path(const ObjectEntry& e, const btTransform& from, const btTransform& to);
    // Whether what a sweep of `mover` found in `zone` would go unused: the pair raises no
    // events, or it was there before the step (a pair that was there is never entered again
    // by a sweep: it stays, or it leaves).
    [[nodiscard]] bool sweep_unused(Collider& zone, Collider& mover) const;

    // --- Trigger tracking (world_triggers.cpp) ----------------------------------------
    // The key of a candidate pair, or nothing when the pair raises no trigger events.
    std::optional<PairKey> pair_key(Collider& trigger, Collider& other) const;
    void add_candidate(std::vector<KeyedCandidate>& into, Collider& trigger, Collider& other,
                       btScalar fraction);
    // Sorts by key and keeps one candidate per pair, with the least fraction.
    static void merge_candidates(std::vector<KeyedCandidate>& list);
    static KeyedCandidate* find_candidate(std::vector<KeyedCandidate>& list, const PairKey& key);
    // The exit event of the trigger pair `key`: its trigger's object, then the other's.
    static Event exit_of(const PairKey& key, const TriggerPair& pair);
    // The pairs of `zone` with what of `other` its shape touches.
    void zone_contacts(btCollisionObject& zone, btCollisionObject& other, std::vector<KeyedCandidate>& into);
    // Every pair of a zone and a collider that touch after the step, a body on one side.
    void find_touching(std::vector<KeyedCandidate>& touching);
    void collect_triggers(std::vector<Event>& events);
    // Ends every trigger pair of `collider` at once: an exit to the other side (and to the
    // collider's own object, unless it is on its way out).
    void end_pairs_of(Collider& collider);

    // --- Stepping and events (physics_world.cpp) --------------------------------------
    void collect_collisions(std::vector<Event>& events);
    // Sends each event to both objects; what a hook changed in the world (a zone
    // deactivated, an object destroyed) is respected by the events after it.
    void dispatch(std::vector<Event>& events);
    void fixed_step();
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
};

}  // namespace convoy
