/*
 * Supplies the window side of a run as a table of function pointers. run_game passes the table to
 * run_game_with, which calls through it for the device, the message window and the frame loop.
 */
#include <functional>
#include <memory>
#include <utility>

#include "app/front_end.h"
#include "app/run.h"
#include "platform/storage/settings_store.h"
#include "platform/window/message_window.h"
#include "platform/window/rumble_device.h"
#include "platform/window/window.h"

namespace convoy {

namespace {

std::unique_ptr<Device> window_device(DebugLog& log, const SettingsStore* settings) {
    return make_run_device(true, log, settings);
}

}  // namespace

// The static table is built on the first call and lasts until the program ends, so the pointer
// GameRun keeps to it stays valid.
const FrontEnd& window_front_end() {
#ifdef __EMSCRIPTEN__
    static const FrontEnd front_end{&run_window, &show_message_window, &window_device,
                                    &start_window_in_browser};
#else
    static const FrontEnd front_end{&run_window, &show_message_window, &window_device};
#endif
    return front_end;
}

std::unique_ptr<Device> make_run_device(bool in_window, DebugLog& log, const SettingsStore* settings) {
    std::unique_ptr<Device> platform = make_platform_device(log, settings);
    if (!in_window) {
        return platform;
    }
    std::function<bool()> allowed;
    if (settings != nullptr) {
        // Reads the setting at each call, so a change during the run takes effect without a new
        // device.
        allowed = [settings] { return settings->get().vibration; };
    }
    return std::make_unique<RumbleDevice>(std::move(platform), std::move(allowed));
}

int run_game(const AppOptions& options, std::ostream& out, std::ostream& err, const WindowRunHook& hook) {
    return run_game_with(options, out, err, &window_front_end(), hook);
}

}  // namespace convoy
