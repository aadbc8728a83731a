#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace convoy {

// Every collider whose shape touches `self`'s shape (and is of a layer in the mask).
struct PhysicsWorld::Impl::TouchQuery final : btCollisionWorld::ContactResultCallback {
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
struct PhysicsWorld::Impl::ZoneSweep final : btCollisionWorld::ConvexResultCallback {
    const ObjectEntry* self = nullptr;
    std::vector<std::pair<Collider*, btScalar>> hits;
    [[nodiscard]] bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* e = static_cast<const ObjectEntry*>(other->getUserPointer());
        return e != nullptr && e != self &&
               (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool /*normal_in_world*/) override {
        auto* c = static_cast<Collider*>(result.m_hitCollisionObject->getCollisionShape()->getUserPointer());
        if (c != nullptr) {
            hits.emplace_back(c, result.m_hitFraction);
        }
        // The closest fraction stays 1, so every zone on the path is reported.
        return m_closestHitFraction;
    }
};

std::vector<Collider*> PhysicsWorld::Impl::touching_colliders(btCollisionObject& self,
                                                              std::uint32_t layer_mask) {
    TouchQuery query;
    query.self = &self;
    query.layer_mask = layer_mask;
    world->contactTest(&self, query);
    return std::move(query.found);
}

std::vector<Collider*> PhysicsWorld::Impl::overlap_sphere(glm::vec3 center, float radius,
                                                          std::uint32_t mask) {
    sync_in();
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    std::vector<Collider*> touched = touching_colliders(probe, mask);
    std::vector<Collider*> found;
    // Result order follows registration, so a run is reproducible.
    for (auto& [id, e] : entries) {
        for (auto& slot : e->colliders) {
            if (std::find(touched.begin(), touched.end(), slot.collider) != touched.end()) {
                found.push_back(slot.collider);
            }
        }
    }
    return found;
}

void PhysicsWorld::Impl::sweep_movers(std::map<PairKey, Candidate>& swept) {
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
}

}  // namespace convoy
