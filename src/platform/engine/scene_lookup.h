#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace scene_lookup_detail {

inline SceneObject& owner(SceneObject& o) {
    return o;
}
inline SceneObject& owner(const Component& c) {
    return c.object();
}

// The candidates of a repeated lookup, kept while the scene holds still
// (Engine::scene_serial): `search` answers a scene that changed since the last ask,
// `gather` collects every candidate, active or not, in scene order.
template <typename T>
class KeptCandidates {
public:
    template <typename Search, typename Gather>
    T* find(const Engine& engine, Search&& search, Gather&& gather) {
        if (engine.scene_serial() != seen_) {
            // A scene that changed since the last ask is searched as it is; the candidates
            // are gathered only once it holds still, so a scene that changes every frame
            // costs no more than the search.
            seen_ = engine.scene_serial();
            gathered_ = false;
            return search();
        }
        if (!gathered_) {
            gathered_ = true;
            candidates_.clear();
            gather(candidates_);
        }
        for (const Ref<T>& ref : candidates_) {
            T* t = ref.get();
            if (t != nullptr && owner(*t).active_in_hierarchy()) {
                return t;
            }
        }
        return nullptr;
    }

private:
    std::uint64_t seen_ = ~std::uint64_t{0};
    bool gathered_ = false;
    std::vector<Ref<T>> candidates_;
};

}  // namespace scene_lookup_detail

// A lookup that a caller repeats every frame (an object by name or tag, a component by
// type), answering as Engine::find, find_with_tag and find_component answer, without a walk
// of the scene each time: once the scene holds still, the candidates are gathered in one
// walk, and each call returns the first of them, in scene order, that is active now.
class SceneObjectLookup {
public:
    enum class By { kName, kTag };
    SceneObjectLookup(By by, std::string key) : by_(by), key_(std::move(key)) {}

    [[nodiscard]] SceneObject* find(const Engine& engine) {
        return kept_.find(
            engine, [&] { return by_ == By::kName ? engine.find(key_) : engine.find_with_tag(key_); },
            [&](std::vector<Ref<SceneObject>>& out) {
                engine.visit_all([&](SceneObject& o) {
                    if ((by_ == By::kName ? o.name() : o.tag()) == key_) {
                        out.emplace_back(&o);
                    }
                });
            });
    }

private:
    By by_;
    std::string key_;
    scene_lookup_detail::KeptCandidates<SceneObject> kept_;
};

// The same for the first component of type T on an active object (enabled or not).
template <typename T>
class ComponentLookup {
public:
    [[nodiscard]] T* find(const Engine& engine) {
        return kept_.find(
            engine, [&] { return engine.find_component<T>(); },
            [&](std::vector<Ref<T>>& out) {
                engine.visit_all([&](SceneObject& o) {
                    for (const auto& c : o.components()) {
                        if (auto* t = dynamic_cast<T*>(c.get())) {
                            out.emplace_back(t);
                        }
                    }
                });
            });
    }

private:
    scene_lookup_detail::KeptCandidates<T> kept_;
};

}  // namespace convoy
