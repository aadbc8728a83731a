#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace convoy {

// A multicast notification without arguments (the reward hand-off). Raisers test
// has_subscribers() first; handlers run in subscription order on the main thread.
class Action {
public:
    using Handler = std::function<void()>;
    using Token = unsigned long long;

    // Adds a handler; the token removes it again.
    Token subscribe(Handler handler) {
        handlers_.push_back({next_, std::move(handler)});
        return next_++;
    }
    void unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    [[nodiscard]] bool has_subscribers() const { return !handlers_.empty(); }
    // Calls every handler (a copy of the list, so handlers may unsubscribe).
    void invoke() const {
        auto copy = handlers_;
        for (const auto& e : copy) {
            e.handler();
        }
    }
    void clear() { handlers_.clear(); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token next_ = 1;
};

}  // namespace convoy
