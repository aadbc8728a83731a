#pragma once

#include <memory>

namespace convoy {

// Liveness token shared by an engine-owned thing (a scene object, a component) and every
// Ref to it. The owner resets it when it is destroyed; refs then resolve to null.
class LifeToken {
public:
    LifeToken() : alive_(std::make_shared<char>(0)) {}
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    // Marks the owner dead; every Ref made from this token resolves to null from now on.
    void kill() { alive_.reset(); }
    [[nodiscard]] bool alive() const { return static_cast<bool>(alive_); }
    // The weak end handed to refs; the shared end is held only by the owner.
    [[nodiscard]] std::weak_ptr<char> watch() const { return alive_; }

private:
    std::shared_ptr<char> alive_;
};

// Non-owning reference to a scene object or component that resolves to null once the
// referent is destroyed. Cheap to copy; never dangles.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): a null ref reads naturally
    // Makes a ref from a live thing that carries a life token (SceneObject, Component).
    Ref(T* p)  // NOLINT(google-explicit-constructor): wiring fields reads as plain assignment
        : ptr_(p), watch_(p ? p->life_token().watch() : std::weak_ptr<char>{}) {}
    template <typename U>
    Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor): upcast
        : ptr_(other.ptr_), watch_(other.watch_) {}

    // The referent, or null when it was never set or has been destroyed.
    [[nodiscard]] T* get() const { return watch_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    template <typename U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> watch_;
};

}  // namespace convoy
