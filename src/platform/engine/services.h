#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/type_key.h"

namespace convoy {

// Optional services of an engine, one per type (the physics world, the vehicle package,
// the ad SDKs, network, analytics). Backends register them; components look them up.
// Destroyed in reverse order of registration.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { clear(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // Registers (or replaces) the service of type T; returns it.
    template <typename T>
    T& set(std::unique_ptr<T> service) {
        T& ref = *service;
        remove<T>();
        entries_.push_back({type_key<T>(), Holder(service.release(), [](void* p) {
                                delete static_cast<T*>(p);  // NOLINT(cppcoreguidelines-owning-memory)
                            })});
        return ref;
    }
    // The service of type T, or null when none is registered.
    template <typename T>
    [[nodiscard]] T* find() const {
        for (const auto& e : entries_) {
            if (e.type == type_key<T>()) {
                return static_cast<T*>(e.holder.get());
            }
        }
        return nullptr;
    }
    template <typename T>
    void remove() {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->type == type_key<T>()) {
                entries_.erase(it);
                return;
            }
        }
    }
    void clear() {
        while (!entries_.empty()) {
            entries_.pop_back();
        }
    }

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        TypeKey type;
        Holder holder;
    };
    std::vector<Entry> entries_;
};

}  // namespace convoy
