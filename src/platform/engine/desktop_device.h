#pragma once

#include <string>

#include "platform/engine/device.h"
#include "platform/engine/link_rule.h"

namespace convoy {

class DebugLog;

// The desktop: no vibration; links go to the default handler. The opener program (by
// default "xdg-open", or the program named by $CONVOY_LINK_OPENER) is started directly,
// without a shell, with the link as its one argument, detached from the game (the game
// never waits for it and leaves no zombie behind).
class DesktopDevice final : public Device {
public:
    // The environment variable that names another opener program (tests point it at a
    // recording script, so that no browser is ever started).
    static constexpr const char* kOpenerVariable = "CONVOY_LINK_OPENER";
    static constexpr const char* kDefaultOpener = "xdg-open";

    // The opener named by $CONVOY_LINK_OPENER, or "xdg-open" when it is unset or empty.
    [[nodiscard]] static std::string default_opener();

    // Refusals and failures are written to `log`, which must outlive the device.
    explicit DesktopDevice(DebugLog& log) : DesktopDevice(log, default_opener()) {}
    DesktopDevice(DebugLog& log, std::string opener) : log_(log), opener_(std::move(opener)) {}

    void vibrate() override {}
    // Starts the opener for an http, https or market link and returns once it runs (true)
    // or could not be started (false, logged). Other links are refused with a log line;
    // an empty link opens nothing. Never blocks on the opener itself.
    bool open_link(const std::string& link) override;

    [[nodiscard]] const std::string& opener() const { return opener_; }

private:
    DebugLog& log_;
    std::string opener_;
};

}  // namespace convoy
