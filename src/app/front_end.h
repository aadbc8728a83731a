#pragma once

#include <functional>
#include <memory>

#include "platform/engine/device.h"

namespace convoy {

class DebugLog;
class Engine;
class SettingsStore;
struct MessageWindowOptions;
struct WindowOptions;

// The window's side of a run: what run_game_with() calls when the run opens a window. Only
// the programs that link the front end (convoy_app_window: the window executable, the tests,
// the benchmarks, the web build) have one; the headless executable passes none and so loads
// no SDL, OpenGL or sound library at all.
struct FrontEnd {
    // Runs the engine in a window (platform/window/window.h); the window run's status.
    int (*run_window)(Engine& engine, const WindowOptions& options) = nullptr;
    // Shows why a run stops before its window opens; false when no window could be opened.
    bool (*show_message_window)(const MessageWindowOptions& options) = nullptr;
    // The device of a window run (`log` and `settings`, which may be null, outlive it).
    std::unique_ptr<Device> (*window_device)(DebugLog& log, const SettingsStore* settings) = nullptr;
#ifdef __EMSCRIPTEN__
    // Opens the window in a page and returns at once (start_window_in_browser in window.h).
    void (*start_window_in_browser)(Engine& engine, const WindowOptions& options,
                                    std::function<void(int status)> done) = nullptr;
#endif
};

// The front end of the window (window, render and audio), defined in convoy_app_window.
[[nodiscard]] const FrontEnd& window_front_end();

}  // namespace convoy
