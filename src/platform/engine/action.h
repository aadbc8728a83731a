#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    Connection bind(Handler handler) {
        const std::uint64_t id = handlers_->add(std::move(handler));
        return Connection(std::weak_ptr<Unbindable>(handlers_), id);
    }
    [[nodiscard]] bool has_subscribers() const { return !handlers_->entries.empty(); }
    // Calls every handler bound when the call starts, in order: a handler unsubscribed by
    // an earlier one during the call still runs this time; one added waits for the next.
    void invoke() const {
        const auto list = handlers_;  // kept alive should a handler destroy this Action
        const auto copy = list->entries;
        for (const auto& entry : copy) {
            entry.second();
        }
    }
    // Drops every handler; their connections then unbind nothing.
    void clear() { handlers_->entries.clear(); }

private:
    struct Handlers final : Unbindable {
        std::uint64_t add(Handler handler) {
            entries.emplace_back(next_id, std::move(handler));
            return next_id++;
        }
        bool unbind(std::uint64_t id) override {
            return std::erase_if(entries, [id](const auto& entry) { return entry.first == id; }) > 0;
        }
        std::vector<std::pair<std::uint64_t, Handler>> entries;
        std::uint64_t next_id = 1;
    };
    // Owned by this Action; shared only with the weak references of its connections.
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace convoy
