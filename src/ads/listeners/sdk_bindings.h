#pragma once

// Shared by the listeners that bind themselves to a network's callbacks while enabled
// (AppLovin, Chartboost, AdColony).

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation/ads_manager.h"
#include "platform/core/connection.h"
#include "platform/core/debug_log.h"

namespace convoy::listener_detail {

// The handlers one listener has bound to its SDK, each held by its Connection: dropping
// them unbinds every one, and one whose SDK is already gone is left alone.
class SdkBindings {
public:
    // Binds `handler` to `event` (an SdkEvent or SdkQuestion of the listener's SDK).
    template <typename Event, typename Handler>
    void bind(Event& event, Handler handler) {
        connections_.push_back(event.bind(std::move(handler)));
    }
    void unbind_all() { connections_.clear(); }
    [[nodiscard]] bool bound() const { return !connections_.empty(); }

private:
    std::vector<Connection> connections_;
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
