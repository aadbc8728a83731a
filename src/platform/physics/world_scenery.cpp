/*
 * Limits the static objects Bullet has to handle to those near moving bodies. A new object enters
 * both the world and the tree; settle_scenery later queries the tree around each body, takes out
 * what is far from all of them and puts back what has come near. The in_world flag, the scenery_in
 * list and the scenery_out count describe the same split and must change together. Zones also sit
 * in a second tree, zone_tree.
 */
#include <algorithm>

#include "platform/physics/world_impl.h"

// The scenery index: static scenery and zones off any body, held in a bounding-volume tree
// of our own, and in Bullet's world only while something moving comes near them.
namespace convoy {

namespace {

btDbvtVolume bounds_of(const btCollisionObject& object) {
    btVector3 lo;
    btVector3 hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}

}  // namespace

void PhysicsWorld::Impl::mover_bounds(const ObjectEntry& e, btVector3& lo, btVector3& hi) {
    // Starting from the origin gives a valid box, a single point, even for a body with no shapes.
    // Trigger objects widen it too, so that zones carried by a body find scenery around them.
    lo = hi = e.rigid->getWorldTransform().getOrigin();
    const auto grow = [&](const btCollisionObject& o) {
        btVector3 a;
        btVector3 b;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), a, b);
        lo.setMin(a);
        hi.setMax(b);
    };
    if (e.compound->getNumChildShapes() > 0) {
        grow(*e.rigid);
    }
    for (const auto& slot : e.colliders) {
        if (slot.trigger_object) {
            grow(*slot.trigger_object);
        }
    }
}

struct PhysicsWorld::Impl::SceneryGather final : btDbvt::ICollide {
    explicit SceneryGather(std::vector<SceneryPlace*>& into) : found(&into) {}
    std::vector<SceneryPlace*>* found;
    void Process(const btDbvtNode* leaf) override {
        // The tree's data is an untyped pointer; the cast relies on add_static inserting a
        // SceneryPlace.
        found->push_back(static_cast<SceneryPlace*>(leaf->data));
    }
};

// The trees and scenery_in keep plain pointers to the returned place, so its owner must hand it to
// remove_static rather than just destroy it.
auto PhysicsWorld::Impl::add_static(btCollisionObject& object, int group, int mask,
                                    std::pair<unsigned long long, std::size_t> order)
    -> std::unique_ptr<SceneryPlace> {
    world->addCollisionObject(&object, group, mask);
    auto place = std::make_unique<SceneryPlace>();
    place->object = &object;
    place->group = group;
    place->mask = mask;
    place->order = order;
    place->near_round = scenery_round;
    place->leaf = scenery.insert(bounds_of(object), place.get());
    if (group == btBroadphaseProxy::SensorTrigger) {
        place->zone_leaf = zone_tree.insert(bounds_of(object), place.get());
    }
    scenery_in.push_back(place.get());
    // Makes the next settling run even if no body has moved, so that a new object far from
    // everything is taken out again.
    scenery_added = true;
    return place;
}

void PhysicsWorld::Impl::remove_static(std::unique_ptr<SceneryPlace>& place) {
    if (!place) {
        return;
    }
    if (place->in_world) {
        world->removeCollisionObject(place->object);
        std::erase(scenery_in, place.get());
    } else {
        // An object outside the world was counted here, and bring_in relies on the count reaching
        // exactly zero.
        --scenery_out;
    }
    scenery.remove(place->leaf);
    if (place->zone_leaf != nullptr) {
        zone_tree.remove(place->zone_leaf);
    }
    place.reset();
}

void PhysicsWorld::Impl::moved_static(SceneryPlace& place) {
    btDbvtVolume bounds = bounds_of(*place.object);
    scenery.update(place.leaf, bounds);
    if (place.zone_leaf != nullptr) {
        zone_tree.update(place.zone_leaf, bounds);
    }
    // The tree is updated even for an object outside the world, or later queries would look for it
    // at its old place.
    if (place.in_world) {
        aabb_updates.push_back(place.object);
    }
}

void PhysicsWorld::Impl::find_scenery(const btVector3& lo, const btVector3& hi) {
    // The result is shared scratch space, overwritten by the next call.
    scenery_found.clear();
    SceneryGather gather(scenery_found);
    scenery.collideTVNoStackAlloc(scenery.m_root, btDbvtVolume::FromMM(lo, hi), scenery_stack, gather);
}

void PhysicsWorld::Impl::put_in(std::vector<SceneryPlace*>& places) {
    // The tree returns leaves in an order that depends on its shape; sorting makes the order of
    // entry into the world depend on the places alone. Every place passed in must be out of the
    // world, since scenery_out drops for each.
    std::sort(places.begin(), places.end(),
              [](const SceneryPlace* a, const SceneryPlace* b) { return a->order < b->order; });
    for (SceneryPlace* p : places) {
        world->addCollisionObject(p->object, p->group, p->mask);
        p->in_world = true;
        --scenery_out;
        scenery_in.push_back(p);
    }
    places.clear();
}

// Brings in scenery for a given box without waiting for a settling. What it adds stays until a
// full pass of settle_scenery finds no body near it.
void PhysicsWorld::Impl::bring_in(const btVector3& lo, const btVector3& hi) {
    if (scenery_out == 0) {
        return;
    }
    find_scenery(lo, hi);
    std::erase_if(scenery_found, [](const SceneryPlace* p) { return p->in_world; });
    put_in(scenery_found);
}

bool PhysicsWorld::Impl::settled_near() const {
    if (scenery_added || settled_at.size() != bodies.size()) {
        return false;
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Distance is measured from the last settling, not the last step, so slow drift adds up
        // until it passes the slack. A changed body list or order also counts as unsettled.
        const auto& [body, at] = settled_at[i];
        if (body != bodies[i] || (bodies[i]->rigid->getWorldTransform().getOrigin() - at).length2() >
                                     kScenerySlack * kScenerySlack) {
            return false;
        }
    }
    return true;
}

void PhysicsWorld::Impl::settle_scenery() {
    // Without a moving body nothing can meet the scenery; it is left as it is.
    if (bodies.empty() || scenery.empty() || settled_near()) {
        return;
    }
    scenery_added = false;
    settled_at.clear();
    for (const ObjectEntry* e : bodies) {
        settled_at.emplace_back(e, e->rigid->getWorldTransform().getOrigin());
    }
    // A new round makes all earlier near_round marks stale without visiting the places.
    ++scenery_round;
    // A pass of the tree's own tidying at each settling keeps its queries short.
    scenery.optimizeIncremental(1);
    std::vector<SceneryPlace*>& coming = scenery_coming;
    coming.clear();
    const btVector3 leave(kSceneryLeave, kSceneryLeave, kSceneryLeave);
    const btVector3 reach(kSceneryReach, kSceneryReach, kSceneryReach);
    for (ObjectEntry* e : bodies) {
        btVector3 lo;
        btVector3 hi;
        mover_bounds(*e, lo, hi);
        // Two distances keep an object at the edge from going in and out repeatedly. With a reach
        // of 10 and a leave of 15, one 12 away stays in if it is in and stays out if it is out.
        find_scenery(lo - leave, hi + leave);
        const btDbvtVolume near = btDbvtVolume::FromMM(lo - reach, hi + reach);
        for (SceneryPlace* p : scenery_found) {
            if (p->near_round == scenery_round) {
                continue;  // another body's, already
            }
            p->near_round = scenery_round;
            if (!p->in_world && Intersect(p->leaf->volume, near)) {
                coming.push_back(p);
            } else if (!p->in_world) {
                // Taking the mark back lets a later body in this loop, which may be closer, still
                // bring the object in.
                p->near_round = scenery_round - 1;  // between reach and leave: stays out
            }
        }
    }
    // Out: what no moving body is near any more, in the order they came in.
    std::size_t kept = 0;
    for (SceneryPlace* p : scenery_in) {
        if (p->near_round == scenery_round) {
            // Kept places slide down over the removed ones, so their order is unchanged.
            scenery_in[kept++] = p;
        } else {
            world->removeCollisionObject(p->object);
            p->in_world = false;
            ++scenery_out;
        }
    }
    // The list must be cut before put_in, which appends the newcomers to it.
    scenery_in.resize(kept);
    put_in(coming);
}

}  // namespace convoy
