#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/connection.h"

namespace convoy {

// A multicast notification without arguments (the reward hand-off). Raisers test
// has_subscribers() first; handlers run in subscription order on the main thread.
// Not copyable (a copy would share the handlers the connections point at).
class Action {
public:
    using Handler = std::function<void()>;

    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Adds a handler until the returned connection is reset or destroyed. A connection
    // that outlives this Action (or its clear()) unbinds nothing.
    Connection bind(Handler handler) { return convoy::bind(handlers_, std::move(handler)); }
    [[nodiscard]] bool has_subscribers() const { return handlers_->size() > 0; }
    // Calls every handler bound when the call starts, in order: a handler unsubscribed by
    // an earlier one during the call still runs this time; one added waits for the next.
    void invoke() const {
        const auto list = handlers_;  // kept alive should a handler destroy this Action
        for (const auto& entry : list->snapshot()) {
            entry.second();
        }
    }
    // Drops every handler; their connections then unbind nothing.
    void clear() { handlers_->clear(); }

private:
    // Owned by this Action; shared only with the weak references of its connections.
    std::shared_ptr<HandlerList<void()>> handlers_ = std::make_shared<HandlerList<void()>>();
};

}  // namespace convoy
