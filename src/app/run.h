#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "app/app_options.h"
#include "platform/engine/device.h"

namespace convoy {

class DebugLog;
class Engine;
class SettingsStore;
class WindowControl;
struct FrontEnd;

// Called before each frame of a window run, after the run's own between-frame steps (a test
// plays the player there: clicks and keys through `control`).
using WindowRunHook = std::function<void(WindowControl& control, Engine& engine)>;

// Runs the game with `options`; writes the summary line to `out` and messages to `err`.
// Returns the process exit code: 0 normal end, 1 a file that cannot be used (data
// directory, its lock held by another copy of the game, an unreadable prefs.json or
// settings.json, log, content, configuration, scene dump) or progress that could not be
// saved by the end of the run, 2 options that the stored progress or the screen list
// refuses (--level, --vehicle, --screen). Without a `front_end` the run is headless whatever
// the options and the display say (the headless executable hands a window run over to the
// window executable before it gets here).
int run_game_with(const AppOptions& options, std::ostream& out, std::ostream& err, const FrontEnd* front_end,
                  const WindowRunHook& hook = {});

// run_game_with() on the window's front end (window_front_end()): a window opens unless
// `options` ask for a headless run or there is no display. Defined in convoy_app_window.
int run_game(const AppOptions& options, std::ostream& out, std::ostream& err, const WindowRunHook& hook = {});

#ifdef __EMSCRIPTEN__
// The browser's run_game: sets the run up and returns at once; the page's frames then run
// the game, and its end writes the summary line to standard output as run_game does.
void start_game_in_browser(const AppOptions& options, const FrontEnd& front_end);
#endif

// The device of a run: in a window the desktop device wrapped so that a vibration also
// rumbles the connected gamepads (RumbleDevice) unless the player's settings switch
// vibration off; headless the desktop device alone. `log` and `settings` (may be null)
// must outlive the device. Defined in convoy_app_window.
[[nodiscard]] std::unique_ptr<Device> make_run_device(bool in_window, DebugLog& log,
                                                      const SettingsStore* settings = nullptr);

// The device of a headless run: the desktop's (the browser's on the web, which vibrates the
// phone unless `settings`, may be null, switch vibration off). `log` and `settings` must
// outlive it.
[[nodiscard]] std::unique_ptr<Device> make_platform_device(DebugLog& log,
                                                           const SettingsStore* settings = nullptr);

// True when a window can be opened here ($DISPLAY or $WAYLAND_DISPLAY is set).
[[nodiscard]] bool display_available();

}  // namespace convoy
