#pragma once

// Shared by the listeners that bind themselves to a network's callbacks while enabled
// (AppLovin, Chartboost, AdColony).

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation/ads_manager.h"
#include "platform/core/debug_log.h"

namespace convoy::listener_detail {

// The handlers one listener has bound to one SDK, unbound again in binding order. The SDK
// is remembered by address so that a listener disabled after its SDK was replaced or
// removed forgets its bindings instead of touching a dead SDK.
class SdkBindings {
public:
    // Binds `handler` to `event` (an SdkEvent or SdkQuestion of the SDK at `sdk`).
    template <typename Event, typename Handler>
    void bind(const void* sdk, Event& event, Handler handler) {
        sdk_ = sdk;
        const std::uint64_t id = event.bind(std::move(handler));
        unbinders_.emplace_back([&event, id] { event.unbind(id); });
    }
    // Unbinds everything, in binding order, when `current_sdk` is still the SDK bound to.
    void unbind_all(const void* current_sdk) {
        if (current_sdk == sdk_) {
            for (auto& unbind : unbinders_) {
                unbind();
            }
        }
        unbinders_.clear();
        sdk_ = nullptr;
    }
    [[nodiscard]] bool bound() const { return !unbinders_.empty(); }

private:
    const void* sdk_ = nullptr;
    std::vector<std::function<void()>> unbinders_;
};

// Writes `line` only while the ad layer's logging is on.
inline void trace(const AdsManager* ads, DebugLog& log, const std::string& line) {
    if (ads != nullptr && ads->debugLogEnable) {
        log.write(line);
    }
}

// Runs one callback handler; nothing it throws reaches the SDK, it is logged instead.
template <typename Body>
void guarded(DebugLog& log, const char* listener, const char* handler, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        log.write(std::string(listener) + "::" + handler + " failed: " + error.what());
    } catch (...) {
        log.write(std::string(listener) + "::" + handler + " failed");
    }
}

// "True" or "False", as the networks' texts print a flag.
[[nodiscard]] inline const char* flag_text(bool value) {
    return value ? "True" : "False";
}

}  // namespace convoy::listener_detail
