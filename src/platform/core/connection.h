#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace convoy {

// What a Connection unbinds from: a list of handlers that can drop one by id. Lists are
// held by shared_ptr by their owner, so that a connection can tell that its list is gone.
class Unbindable {
public:
    virtual ~Unbindable() = default;
    // False when `id` is not bound (already unbound, or never was).
    virtual bool unbind(std::uint64_t id) = 0;
};

// One handler bound to one callback list; the handler is unbound when the connection is
// destroyed, reset or assigned over. Move-only. The list is watched through a weak
// reference: a connection that outlives its list (the SDK went first) does nothing.
// Resetting from inside the handler's own call is allowed (the list calls a copy).
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(const std::weak_ptr<Unbindable>& list, std::uint64_t id) : list_(list), id_(id) {}
    ~Connection() { reset(); }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept
        : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {
        other.list_.reset();
    }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            list_ = std::move(other.list_);
            other.list_.reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    // Unbinds now (nothing when already unbound or when the list is gone).
    void reset() noexcept {
        if (auto list = list_.lock()) {
            list->unbind(id_);
        }
        list_.reset();
        id_ = 0;
    }
    // Whether the list still exists and has not been told to unbind through this
    // connection. A list that dropped the handler some other way still counts.
    [[nodiscard]] bool connected() const { return !list_.expired(); }

private:
    std::weak_ptr<Unbindable> list_;
    std::uint64_t id_ = 0;
};

// The handlers of one event, in binding order, for the event to own through a shared_ptr and
// to hand out Connections to (bind()). `Signature` is the handlers' function type.
template <typename Signature>
class HandlerList final : public Unbindable {
public:
    using Handler = std::function<Signature>;

    std::uint64_t add(Handler handler) {
        entries_.emplace_back(next_id_, std::move(handler));
        return next_id_++;
    }
    bool unbind(std::uint64_t id) override {
        return std::erase_if(entries_, [id](const auto& entry) { return entry.first == id; }) > 0;
    }
    [[nodiscard]] bool bound(std::uint64_t id) const {
        for (const auto& entry : entries_) {
            if (entry.first == id) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    // Drops every handler; their connections then unbind nothing.
    void clear() { entries_.clear(); }
    // A copy: handlers may bind and unbind while the list is being called.
    [[nodiscard]] std::vector<std::pair<std::uint64_t, Handler>> snapshot() const { return entries_; }

private:
    std::vector<std::pair<std::uint64_t, Handler>> entries_;
    std::uint64_t next_id_ = 1;
};

// Adds `handler` to `list` until the returned connection is reset or destroyed.
template <typename Signature>
Connection bind(const std::shared_ptr<HandlerList<Signature>>& list,
                typename HandlerList<Signature>::Handler handler) {
    const std::uint64_t id = list->add(std::move(handler));
    return Connection(std::weak_ptr<Unbindable>(list), id);
}

}  // namespace convoy
