#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/quality_choice.h"

namespace convoy {

// How the autoplay drives a level once the menus are behind it.
enum class AutoplayMode { kOff, kDrive, kIdle };

// A button press of a replay: the button on the active object named `name`, pressed and
// released at `at` seconds of real time since the run started.
struct TimedPress {
    std::string name;
    double at = 0.0;
};

// The command line of the `convoy` executable.
struct AppOptions {
    bool headless = false;
    AutoplayMode autoplay = AutoplayMode::kOff;
    bool consent = true;         // --consent agree|decline: the autoplay's answer
    std::optional<int> level;    // --level: the level slot the autoplay picks
    std::optional<int> vehicle;  // --vehicle: the vehicle the autoplay picks
    std::optional<int> screen;   // --screen: the first screen loaded (default 0)
    std::optional<int> frames;   // end the run after this many frames
    // --frame-cpu N (headless): print the CPU per frame from frame N to the end on stderr.
    std::optional<int> frame_cpu_from;
    double fps = 60.0;  // fixed step of a headless run is 1 / fps
    std::uint64_t seed = 1;
    std::string data_dir;  // empty: $CONVOY_DATA_DIR, else $XDG_DATA_HOME/convoy, else ~/.local/share/convoy
    std::string config_dir;   // settings.json; empty: $XDG_CONFIG_HOME/convoy, else ~/.config/convoy
    std::string config_file;  // empty: the assets' config/default.json
    std::string log_file;     // empty: DIR/convoy.log in the data directory; "-": standard error
    std::vector<TimedPress> presses;
    std::vector<double> backs;  // back key presses, seconds of real time since the start
    std::string dump_scene;     // write the scene as JSON here at exit
    std::string screenshot;     // window runs: the last frame as PNG
    int window_width = 1280;    // --window-size WxH: the window's size for this run (not kept)
    int window_height = 720;
    // --quality auto|low|high: how richly the 3D scene is drawn (graphics_quality.h).
    QualityChoice quality = QualityChoice::kAuto;
    bool quality_given = false;      // else the settings' quality applies
    bool window_size_given = false;  // else the window opens as the settings left it
};

// Outcome of parsing: options, or an exit code with the text to print (help, or an error).
struct ParsedOptions {
    std::optional<AppOptions> options;
    int exit_code = 0;
    std::string message;
};

[[nodiscard]] ParsedOptions parse_app_options(int argc, const char* const* argv);

// "NAME@T" as a press at T seconds; empty when the text is not of that form (T a number >= 0).
[[nodiscard]] std::optional<TimedPress> parse_timed_press(const std::string& text);

// The data directory a run uses, by the precedence of --data-dir, $CONVOY_DATA_DIR,
// $XDG_DATA_HOME/convoy, $HOME/.local/share/convoy.
[[nodiscard]] std::string resolve_data_dir(const AppOptions& options);

// Where F12 saves screenshots: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), else `data_dir`.
[[nodiscard]] std::string resolve_pictures_dir(const std::string& data_dir);

}  // namespace convoy
