#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace convoy {

// A callback list of a simulated SDK: handlers are bound and unbound by id, and every call
// reaches the handlers bound at that moment, in binding order. Main thread only.
template <typename... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Binds `handler`; the returned id unbinds it. Ids are never reused.
    std::uint64_t bind(Handler handler) {
        handlers_.emplace_back(next_id_, std::move(handler));
        return next_id_++;
    }
    // False when `id` is not bound (already unbound, or never was).
    bool unbind(std::uint64_t id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] std::size_t size() const { return handlers_.size(); }
    [[nodiscard]] bool empty() const { return handlers_.empty(); }

    // Calls the bound handlers. A handler unbound by an earlier one during the same call is
    // skipped; one bound during the call waits for the next call.
    void emit(Args... args) const {
        auto snapshot = handlers_;
        for (auto& [id, handler] : snapshot) {
            if (bound(id) && handler) {
                handler(args...);
            }
        }
    }

private:
    [[nodiscard]] bool bound(std::uint64_t id) const {
        for (const auto& entry : handlers_) {
            if (entry.first == id) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<std::uint64_t, Handler>> handlers_;
    std::uint64_t next_id_ = 1;
};

// A yes-or-no question an SDK asks before it acts (Chartboost's should-display calls).
// Every bound handler is asked; the answer is yes when no handler says no (also when none
// is bound).
template <typename... Args>
class SdkQuestion {
public:
    using Handler = std::function<bool(Args...)>;
    std::uint64_t bind(Handler handler) {
        handlers_.emplace_back(next_id_, std::move(handler));
        return next_id_++;
    }
    bool unbind(std::uint64_t id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] std::size_t size() const { return handlers_.size(); }
    [[nodiscard]] bool ask(Args... args) const {
        auto snapshot = handlers_;
        bool yes = true;
        for (auto& [id, handler] : snapshot) {
            if (handler && !handler(args...)) {
                yes = false;
            }
        }
        return yes;
    }

private:
    std::vector<std::pair<std::uint64_t, Handler>> handlers_;
    std::uint64_t next_id_ = 1;
};

}  // namespace convoy
