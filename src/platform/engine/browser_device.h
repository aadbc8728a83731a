#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/engine/device.h"
#include "platform/engine/link_rule.h"

namespace convoy {

class DebugLog;

// The browser (web build only): links open in a new tab, without handing the game's page
// to it (window.open with "noopener"); a vibration is one navigator.vibrate pulse where the
// browser has it, and nothing where it does not.
class BrowserDevice final : public Device {
public:
    // Length of one vibration, in milliseconds.
    static constexpr int kVibrateMilliseconds = 250;

    // Refusals and failures are written to `log`, which must outlive the device. `allowed`
    // (may be empty: always) says whether the player lets the phone vibrate now.
    explicit BrowserDevice(DebugLog& log, std::function<bool()> allowed = {})
        : log_(log), allowed_(std::move(allowed)) {}

    // One pulse, unless vibration is switched off or the browser cannot vibrate.
    void vibrate() override;
    // Opens an http, https or market link in a new tab (true), or logs why not (false):
    // other links are refused with the desktop's log line, an empty link opens nothing.
    bool open_link(const std::string& link) override;

private:
    DebugLog& log_;
    std::function<bool()> allowed_;
};

}  // namespace convoy
