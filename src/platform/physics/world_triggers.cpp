#include <algorithm>

#include "platform/engine.h"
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

void PhysicsWorld::Impl::add_candidate(std::map<PairKey, Candidate>& into, Collider& trigger, Collider& other,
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

void PhysicsWorld::Impl::collect_triggers(std::vector<Event>& events) {
    std::map<PairKey, Candidate> touching;
    for (auto& [id, e] : entries) {
        for (auto& slot : e->colliders) {
            if (!slot.trigger_object) {
                continue;
            }
            for (Collider* other : touching_colliders(*slot.trigger_object, kAllLayers)) {
                add_candidate(touching, *slot.collider, *other, 2);
            }
        }
    }
    std::map<PairKey, Candidate> swept;
    sweep_movers(swept);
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

}  // namespace convoy
