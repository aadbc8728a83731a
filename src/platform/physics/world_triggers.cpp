#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace convoy {

// The key of a candidate pair, or nothing when the pair raises no trigger events.
auto PhysicsWorld::Impl::pair_key(Collider& trigger, Collider& other) const -> std::optional<PairKey> {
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

void PhysicsWorld::Impl::add_candidate(std::vector<KeyedCandidate>& into, Collider& trigger, Collider& other,
                                       btScalar fraction) {
    std::optional<PairKey> key = pair_key(trigger, other);
    if (!key) {
        return;
    }
    bool trigger_first = serial_of(trigger) == key->first;
    KeyedCandidate k;
    k.key = *key;
    k.c.first = trigger_first ? &trigger : &other;
    k.c.second = trigger_first ? &other : &trigger;
    k.c.fraction = fraction;
    into.push_back(k);
}

void PhysicsWorld::Impl::merge_candidates(std::vector<KeyedCandidate>& list) {
    std::sort(list.begin(), list.end(),
              [](const KeyedCandidate& x, const KeyedCandidate& y) { return x.key < y.key; });
    std::size_t kept = 0;
    for (const KeyedCandidate& k : list) {
        if (kept > 0 && list[kept - 1].key == k.key) {
            list[kept - 1].c.fraction = std::min(list[kept - 1].c.fraction, k.c.fraction);
        } else {
            list[kept++] = k;
        }
    }
    list.resize(kept);
}

auto PhysicsWorld::Impl::find_candidate(std::vector<KeyedCandidate>& list, const PairKey& key)
    -> KeyedCandidate* {
    auto it = std::lower_bound(list.begin(), list.end(), key,
                               [](const KeyedCandidate& x, const PairKey& k) { return x.key < k; });
    return it != list.end() && it->key == key ? &*it : nullptr;
}

auto PhysicsWorld::Impl::exit_of(const PairKey& key, const TriggerPair& pair) -> Event {
    Event ev;
    ev.kind = Event::Kind::kTriggerExit;
    ev.a = pair.trigger_object;
    ev.b = pair.other_object;
    ev.key = key;
    return ev;
}

void PhysicsWorld::Impl::zone_contacts(btCollisionObject& zone, btCollisionObject& other,
                                       std::vector<KeyedCandidate>& into) {
    auto* zone_collider = static_cast<Collider*>(zone.getCollisionShape()->getUserPointer());
    for (Collider* c : touching_colliders(zone, other)) {
        add_candidate(into, *zone_collider, *c, 2);
    }
}

// Only the pairs that a body takes part in can raise events, so the zones are found from
// the bodies' side: the zones that each body's shapes overlap, and what each zone on a
// body overlaps. A zone that nothing moving comes near costs nothing, and a zone on the
// scenery is never tested against the scenery.
void PhysicsWorld::Impl::find_touching(std::vector<KeyedCandidate>& touching) {
    touching.clear();
    for (ObjectEntry* e : bodies) {
        if (e->compound->getNumChildShapes() > 0) {
            // The zones near the body: from the tree of zones off any body and from the
            // other bodies (a zone is never in Bullet's pairs), with the broadphase's slack.
            btVector3 lo;
            btVector3 hi;
            e->rigid->getCollisionShape()->getAabb(e->rigid->getWorldTransform(), lo, hi);
            const btVector3 slack(kZoneSlack, kZoneSlack, kZoneSlack);
            lo -= slack;
            hi += slack;
            for (btCollisionObject* zone : zones_near(*e, lo, hi)) {
                zone_contacts(*zone, *e->rigid, touching);
            }
        }
        for (auto& slot : e->colliders) {
            if (!slot.trigger_object) {
                continue;
            }
            btCollisionObject& zone = *slot.trigger_object;
            for (btCollisionObject* near : objects_near(zone)) {
                const auto* other = static_cast<const ObjectEntry*>(near->getUserPointer());
                if (other == nullptr || other == e) {
                    continue;
                }
                zone_contacts(zone, *near, touching);
                if (!near->hasContactResponse()) {
                    // Two zones: each one's test of the other, as each zone is tested.
                    zone_contacts(*near, zone, touching);
                }
            }
        }
    }
    merge_candidates(touching);
}

void PhysicsWorld::Impl::collect_triggers(std::vector<Event>& events) {
    std::vector<KeyedCandidate>& touching = touching_scratch;
    find_touching(touching);
    std::vector<KeyedCandidate>& swept = swept_scratch;
    swept.clear();
    sweep_movers(swept);
    merge_candidates(swept);
    // Exits first: pairs that no longer touch.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (find_candidate(touching, it->first) != nullptr) {
            ++it;
            continue;
        }
        if (it->second.entered) {
            events.push_back(exit_of(it->first, it->second));
        }
        if (KeyedCandidate* s = find_candidate(swept, it->first)) {
            s->dropped = true;  // a body leaving a zone it was in: no new entry
        }
        // The pair's node is kept for a later enter, which then allocates nothing.
        auto next = std::next(it);
        spare_pairs.push_back(pairs.extract(it));
        it = next;
    }
    // Enters, in the order along the movers' paths; a zone crossed within the step
    // gets its exit right after its enter.
    std::vector<KeyedCandidate>& entering = entering_scratch;
    entering.clear();
    for (const KeyedCandidate& k : touching) {
        if (pairs.count(k.key) == 0) {
            KeyedCandidate with = k;
            if (const KeyedCandidate* s = find_candidate(swept, k.key); s != nullptr && !s->dropped) {
                with.c.fraction = std::min(with.c.fraction, s->c.fraction);
            }
            with.stays = true;
            entering.push_back(with);
        }
    }
    for (const KeyedCandidate& k : swept) {
        if (!k.dropped && find_candidate(touching, k.key) == nullptr && pairs.count(k.key) == 0) {
            KeyedCandidate crossing = k;
            crossing.stays = false;
            entering.push_back(crossing);
        }
    }
    // A stable insertion sort: the list is a few pairs long, and std::stable_sort takes a
    // buffer from the heap.
    for (std::size_t i = 1; i < entering.size(); ++i) {
        for (std::size_t j = i; j > 0 && entering[j].c.fraction < entering[j - 1].c.fraction; --j) {
            std::swap(entering[j], entering[j - 1]);
        }
    }
    for (const KeyedCandidate& en : entering) {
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
            if (spare_pairs.empty()) {
                pairs.emplace(en.key, std::move(pair));
            } else {
                auto node = std::move(spare_pairs.back());
                spare_pairs.pop_back();
                node.key() = en.key;
                node.mapped() = std::move(pair);
                pairs.insert(std::move(node));
            }
        }
        events.push_back(ev);
        if (!en.stays) {
            ev.kind = Event::Kind::kTriggerExit;
            events.push_back(std::move(ev));
        }
    }
}

// Ends every trigger pair of `collider` at once: an exit to the other side (and to the
// collider's own object, unless it is on its way out).
void PhysicsWorld::Impl::end_pairs_of(Collider& collider) {
    std::uint64_t serial = serial_of(collider);
    std::vector<Event> exits;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.first != serial && it->first.second != serial) {
            ++it;
            continue;
        }
        if (it->second.entered) {
            exits.push_back(exit_of(it->first, it->second));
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

}  // namespace convoy
