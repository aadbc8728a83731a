#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace convoy {

// Every collider of `other` whose shape touches `self`'s shape.
struct PhysicsWorld::Impl::TouchQuery final : btCollisionWorld::ContactResultCallback {
    TouchQuery(const btCollisionObject& s, std::vector<Collider*>& into) : self(&s), found(&into) {}
    const btCollisionObject* self;
    std::vector<Collider*>* found;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int /*part0*/,
                             int index0, const btCollisionObjectWrapper* w1, int /*part1*/,
                             int index1) override {
        if (point.getDistance() > kTouching) {
            return 0;
        }
        bool self_first = w0->getCollisionObject() == self;
        Collider* c = self_first ? collider_of(w1, index1) : collider_of(w0, index0);
        if (c != nullptr && std::find(found->begin(), found->end(), c) == found->end()) {
            found->push_back(c);
        }
        return 0;
    }
};

// Whether a pair's test found a point within kTouching. The contact points are not kept.
struct TouchResult final : btManifoldResult {
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    bool touching = false;
    void addContactPoint(const btVector3& /*normal*/, const btVector3& /*point*/, btScalar depth) override {
        touching = touching || depth <= kTouching;
    }
};

// Every object of ours whose broadphase bounds overlap a box.
struct PhysicsWorld::Impl::BoundsQuery final : btBroadphaseAabbCallback {
    explicit BoundsQuery(std::vector<btCollisionObject*>& into) : found(&into) {}
    std::vector<btCollisionObject*>* found;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserPointer() != nullptr) {
            found->push_back(o);
        }
        return true;
    }
};

// Every trigger zone that a moving shape's path meets, with the fraction of the path; zones
// whose sweep would go unused (sweep_unused) are left out.
struct PhysicsWorld::Impl::ZoneSweep final : btCollisionWorld::ConvexResultCallback {
    ZoneSweep(const Impl& w, const ObjectEntry& s, Collider* m,
              std::vector<std::pair<Collider*, btScalar>>& into)
        : world(&w), self(&s), mover(m), hits(&into) {}
    const Impl* world;
    const ObjectEntry* self;
    Collider* mover;
    std::vector<std::pair<Collider*, btScalar>>* hits;
    [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* e = static_cast<const ObjectEntry*>(other->getUserPointer());
        if (e == nullptr || e == self ||
            (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0) {
            return false;
        }
        auto* zone = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        return zone == nullptr || mover == nullptr || !world->sweep_unused(*zone, *mover);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool /*normal_in_world*/) override {
        auto* c = static_cast<Collider*>(result.m_hitCollisionObject->getCollisionShape()->getUserPointer());
        if (c != nullptr) {
            hits->emplace_back(c, result.m_hitFraction);
        }
        // The closest fraction stays 1, so every zone on the path is reported.
        return m_closestHitFraction;
    }
};

const std::vector<btCollisionObject*>& PhysicsWorld::Impl::objects_near(const btCollisionObject& self) {
    btVector3 lo;
    btVector3 hi;
    self.getCollisionShape()->getAabb(self.getWorldTransform(), lo, hi);
    query_objects.clear();
    BoundsQuery query(query_objects);
    broadphase->aabbTest(lo, hi, query);
    std::erase(query_objects, &self);
    return query_objects;
}

const std::vector<Collider*>& PhysicsWorld::Impl::touching_colliders(btCollisionObject& self,
                                                                     btCollisionObject& other) {
    query_colliders.clear();
    const btCollisionShape* shape = other.getCollisionShape();
    if (!shape->isCompound() || self.getCollisionShape()->isCompound()) {
        TouchQuery query(self, query_colliders);
        world->contactPairTest(&self, &other, query);
        return query_colliders;
    }
    // Bullet's pair test of a compound shape makes a compound algorithm, which allocates the
    // list of its children's algorithms at every call. The same test child by child: each
    // child whose bounds meet the other's is tested as the compound algorithm tests it (the
    // child first, the algorithm of the pair from the dispatcher's pools, the other side's
    // shape as it is), so the same points come out, and nothing is allocated.
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    btVector3 self_lo;
    btVector3 self_hi;
    self.getCollisionShape()->getAabb(self.getWorldTransform(), self_lo, self_hi);
    const btCollisionObjectWrapper self_wrap(nullptr, self.getCollisionShape(), &self,
                                             self.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper other_wrap(nullptr, shape, &other, other.getWorldTransform(), -1, -1);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        const btTransform pose = other.getWorldTransform() * compound->getChildTransform(i);
        btVector3 lo;
        btVector3 hi;
        child->getAabb(pose, lo, hi);
        auto* c = static_cast<Collider*>(child->getUserPointer());
        if (c == nullptr || !TestAabbAgainstAabb2(lo, hi, self_lo, self_hi) ||
            std::find(query_colliders.begin(), query_colliders.end(), c) != query_colliders.end()) {
            continue;
        }
        const btCollisionObjectWrapper child_wrap(&other_wrap, child, &other, pose, -1, i);
        btCollisionAlgorithm* algorithm =
            dispatcher->findAlgorithm(&child_wrap, &self_wrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (algorithm == nullptr) {
            continue;
        }
        TouchResult result(&self_wrap, &child_wrap);
        algorithm->processCollision(&child_wrap, &self_wrap, world->getDispatchInfo(), &result);
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
        if (result.touching) {
            query_colliders.push_back(c);
        }
    }
    return query_colliders;
}

void PhysicsWorld::Impl::overlap_sphere(glm::vec3 center, float radius, std::uint32_t mask,
                                        std::vector<Collider*>& found) {
    found.clear();
    sync_in();  // only what moved since the last placing
    const btVector3 reach(radius, radius, radius);
    bring_in(to_bt(center) - reach, to_bt(center) + reach);
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    // The layer mask is applied to the broadphase's candidates, before any shape test.
    for (btCollisionObject* near : objects_near(probe)) {
        const auto* e = static_cast<const ObjectEntry*>(near->getUserPointer());
        if (((1U << static_cast<unsigned>(e->object->layer())) & mask) == 0) {
            continue;
        }
        for (Collider* c : touching_colliders(probe, *near)) {
            if (std::find(found.begin(), found.end(), c) == found.end()) {
                found.push_back(c);
            }
        }
    }
    // In the order of registration (objects by creation, then their colliders), so that a
    // run is reproducible.
    auto rank = [this](Collider* c) {
        const ObjectEntry* e = entry_of(c->object());
        auto slot = std::find_if(e->colliders.begin(), e->colliders.end(),
                                 [c](const ColliderSlot& s) { return s.collider == c; });
        return std::make_pair(c->object().id(), slot - e->colliders.begin());
    };
    std::sort(found.begin(), found.end(), [&](Collider* x, Collider* y) { return rank(x) < rank(y); });
}

std::optional<float> PhysicsWorld::Impl::cast_sphere_static(glm::vec3 from, glm::vec3 to, float radius,
                                                            std::uint32_t mask) {
    // Static objects that game code moved are placed first; bodies wait for the step.
    place_moved(false);
    const btVector3 a = to_bt(from);
    const btVector3 b = to_bt(to);
    const btScalar r = std::max(radius, kMinExtent);
    const btVector3 reach(r, r, r);
    btVector3 lo = a;
    btVector3 hi = a;
    lo.setMin(b);
    hi.setMax(b);
    find_scenery(lo - reach, hi + reach);
    btSphereShape sphere(r);
    const btTransform start(btQuaternion::getIdentity(), a);
    const btTransform end(btQuaternion::getIdentity(), b);
    btCollisionWorld::ClosestConvexResultCallback closest(a, b);
    for (const SceneryPlace* place : scenery_found) {
        btCollisionObject* o = place->object;
        const auto* e = static_cast<const ObjectEntry*>(o->getUserPointer());
        if (e == nullptr || e->rigid != nullptr ||
            (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 ||
            ((1U << static_cast<unsigned>(e->object->layer())) & mask) == 0) {
            continue;
        }
        btCollisionWorld::objectQuerySingle(&sphere, start, end, o, o->getCollisionShape(),
                                            o->getWorldTransform(), closest, 0);
    }
    if (!closest.hasHit()) {
        return std::nullopt;
    }
    return static_cast<float>(closest.m_closestHitFraction);
}

struct PhysicsWorld::Impl::ZoneGather final : btDbvt::ICollide {
    explicit ZoneGather(std::vector<btCollisionObject*>& into) : found(&into) {}
    std::vector<btCollisionObject*>* found;
    void Process(const btDbvtNode* leaf) override {
        const auto* place = static_cast<const SceneryPlace*>(leaf->data);
        if (place->in_world) {
            found->push_back(place->object);
        }
    }
};

const std::vector<btCollisionObject*>& PhysicsWorld::Impl::zones_near(const ObjectEntry& self,
                                                                      const btVector3& lo,
                                                                      const btVector3& hi) {
    query_objects.clear();
    ZoneGather gather(query_objects);
    zone_tree.collideTVNoStackAlloc(zone_tree.m_root, btDbvtVolume::FromMM(lo, hi), scenery_stack, gather);
    for (const ObjectEntry* other : bodies) {
        if (other == &self) {
            continue;
        }
        for (const auto& slot : other->colliders) {
            if (slot.trigger_object) {
                btVector3 zlo;
                btVector3 zhi;
                slot.trigger_object->getCollisionShape()->getAabb(slot.trigger_object->getWorldTransform(),
                                                                  zlo, zhi);
                if (TestAabbAgainstAabb2(lo, hi, zlo, zhi)) {
                    query_objects.push_back(slot.trigger_object.get());
                }
            }
        }
    }
    return query_objects;
}

bool PhysicsWorld::Impl::zone_near_path(const ObjectEntry& e, const btTransform& from,
                                        const btTransform& to) {
    // The body's bounds at both ends of the step, grown by how far its turn within the step
    // can carry a point of it out of them (and a margin): every shape's swept path lies inside.
    // A point at distance r from where it turns about, turned by an angle a along the way,
    // stays within the chord 2 r sin(a / 2) of where it began; a shape's points lie within
    // twice the body's turning radius of the shape's own origin.
    const btMatrix3x3& basis_from = from.getBasis();
    const btMatrix3x3& basis_to = to.getBasis();
    // The trace of the turn is 1 + 2 cos(angle); a turn of a third of a circle or more in a
    // step is simply swept.
    const btScalar trace =
        basis_from[0].dot(basis_to[0]) + basis_from[1].dot(basis_to[1]) + basis_from[2].dot(basis_to[2]);
    if (trace <= 0) {
        return true;
    }
    const btScalar sin_half = btSqrt(btMax(btScalar(0), (3 - trace) / 4));
    btVector3 lo;
    btVector3 hi;
    e.compound->getAabb(from, lo, hi);
    btVector3 lo_to;
    btVector3 hi_to;
    e.compound->getAabb(to, lo_to, hi_to);
    lo.setMin(lo_to);
    hi.setMax(hi_to);
    const btScalar grow = 4 * e.motion_disc * sin_half + kSweepMargin;
    const btVector3 g(grow, grow, grow);
    for (btCollisionObject* near : zones_near(e, lo - g, hi + g)) {
        auto* zone = static_cast<Collider*>(near->getCollisionShape()->getUserPointer());
        if (zone == nullptr) {
            return true;
        }
        for (int c = 0; c < e.compound->getNumChildShapes(); ++c) {
            auto* mover = static_cast<Collider*>(e.compound->getChildShape(c)->getUserPointer());
            if (mover == nullptr || !sweep_unused(*zone, *mover)) {
                return true;
            }
        }
    }
    return false;
}

bool PhysicsWorld::Impl::sweep_unused(Collider& zone, Collider& mover) const {
    std::optional<PairKey> key = pair_key(zone, mover);
    return !key || pairs.count(*key) != 0;
}

void PhysicsWorld::Impl::sweep_movers(std::vector<KeyedCandidate>& swept) {
    for (ObjectEntry* e : bodies) {
        if (!e->dynamic()) {
            continue;
        }
        btTransform from = e->before_step;
        btTransform to = e->rigid->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length() < kSweepMinMove &&
            std::abs(to.getRotation().dot(from.getRotation())) > 1.0F - 1e-7F) {
            continue;
        }
        if (!zone_near_path(*e, from, to)) {
            continue;  // no zone's bounds come near the whole path: no sweep can meet one
        }
        for (int c = 0; c < e->compound->getNumChildShapes(); ++c) {
            const auto* shape = static_cast<const btConvexShape*>(e->compound->getChildShape(c));
            auto* mover = static_cast<Collider*>(shape->getUserPointer());
            const btTransform& local = e->compound->getChildTransform(c);
            sweep_hits.clear();
            ZoneSweep sweep(*this, *e, mover, sweep_hits);
            world->convexSweepTest(shape, from * local, to * local, sweep);
            for (auto& [zone, fraction] : sweep_hits) {
                add_candidate(swept, *zone, *mover, fraction);
            }
        }
    }
}

}  // namespace convoy
