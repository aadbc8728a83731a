#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/connection.h"

namespace convoy {

namespace sdk_event_detail {

// What SdkEvent and SdkQuestion share: binding through a Connection. Not copyable (a copy
// would share the handlers); movable, the connections follow the handlers.
template <typename Result, typename... Args>
class CallbackList {
public:
    using Handler = std::function<Result(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    CallbackList(CallbackList&&) noexcept = default;
    CallbackList& operator=(CallbackList&&) noexcept = default;

    // Binds `handler` until the returned connection is reset or destroyed.
    Connection bind(Handler handler) { return convoy::bind(list_, std::move(handler)); }
    [[nodiscard]] std::size_t size() const { return list_->size(); }
    [[nodiscard]] bool empty() const { return list_->size() == 0; }

protected:
    ~CallbackList() = default;
    // Owned by this list; shared only with the weak references of its connections.
    std::shared_ptr<HandlerList<Result(Args...)>> list_ = std::make_shared<HandlerList<Result(Args...)>>();
};

}  // namespace sdk_event_detail

// A callback list of a simulated SDK: every call reaches the handlers bound at that
// moment, in binding order. Main thread only.
template <typename... Args>
class SdkEvent final : public sdk_event_detail::CallbackList<void, Args...> {
public:
    // Calls the bound handlers. A handler unbound by an earlier one during the same call is
    // skipped; one bound during the call waits for the next call.
    void emit(Args... args) const {
        const auto list = this->list_;  // kept alive should a handler destroy the SDK
        for (auto& [id, handler] : list->snapshot()) {
            if (list->bound(id) && handler) {
                handler(args...);
            }
        }
    }
};

// A yes-or-no question an SDK asks before it acts (Chartboost's should-display calls).
// Every handler bound when the question starts is asked; the answer is yes when no handler
// says no (also when none is bound).
template <typename... Args>
class SdkQuestion final : public sdk_event_detail::CallbackList<bool, Args...> {
public:
    [[nodiscard]] bool ask(Args... args) const {
        const auto list = this->list_;
        bool yes = true;
        for (auto& [id, handler] : list->snapshot()) {
            if (handler && !handler(args...)) {
                yes = false;
            }
        }
        return yes;
    }
};

}  // namespace convoy
