#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ref.h"
#include "platform/scene_object.h"

namespace convoy {

// A lookup that a caller repeats every frame (an object by name or tag, a component by
// type), answering as Engine::find, find_with_tag and find_component answer, without a walk
// of the scene each time: once the scene holds still (Engine::scene_serial), the candidates,
// active or not, are gathered in one walk, and each call returns the first of them, in
// scene order, that is active now.
class SceneObjectLookup {
public:
    enum class By { kName, kTag };
    SceneObjectLookup(By by, std::string key) : by_(by), key_(std::move(key)) {}

    [[nodiscard]] SceneObject* find(const Engine& engine) {
        if (engine.scene_serial() != seen_) {
            // A scene that changed since the last ask is searched as it is; the candidates
            // are gathered only once it holds still, so a scene that changes every frame
            // costs no more than the search.
            seen_ = engine.scene_serial();
            gathered_ = false;
            return by_ == By::kName ? engine.find(key_) : engine.find_with_tag(key_);
        }
        if (!gathered_) {
            gather(engine);
        }
        for (const Ref<SceneObject>& ref : candidates_) {
            SceneObject* o = ref.get();
            if (o != nullptr && o->active_in_hierarchy()) {
                return o;
            }
        }
        return nullptr;
    }

private:
    void gather(const Engine& engine) {
        gathered_ = true;
        candidates_.clear();
        engine.visit_all([this](SceneObject& o) {
            if ((by_ == By::kName ? o.name() : o.tag()) == key_) {
                candidates_.emplace_back(&o);
            }
        });
    }

    By by_;
    std::string key_;
    std::uint64_t seen_ = ~std::uint64_t{0};
    bool gathered_ = false;
    std::vector<Ref<SceneObject>> candidates_;
};

// The same for the first component of type T on an active object (enabled or not).
template <typename T>
class ComponentLookup {
public:
    [[nodiscard]] T* find(const Engine& engine) {
        if (engine.scene_serial() != seen_) {
            seen_ = engine.scene_serial();
            gathered_ = false;
            return engine.find_component<T>();
        }
        if (!gathered_) {
            gather(engine);
        }
        for (const Ref<T>& ref : candidates_) {
            T* c = ref.get();
            if (c != nullptr && c->object().active_in_hierarchy()) {
                return c;
            }
        }
        return nullptr;
    }

private:
    void gather(const Engine& engine) {
        gathered_ = true;
        candidates_.clear();
        engine.visit_all([this](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    candidates_.emplace_back(t);
                }
            }
        });
    }

    std::uint64_t seen_ = ~std::uint64_t{0};
    bool gathered_ = false;
    std::vector<Ref<T>> candidates_;
};

}  // namespace convoy
