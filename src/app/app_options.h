#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

// The command line of the `convoy` executable.
struct AppOptions {
    bool headless = false;
    std::optional<int> frames;  // end the run after this many frames
    double fps = 60.0;          // fixed step of a headless run is 1 / fps
    std::uint64_t seed = 1;
    std::string data_dir;  // empty: $CONVOY_DATA_DIR, else $XDG_DATA_HOME/convoy, else ~/.local/share/convoy
    std::string log_file;  // empty: standard error
};

// Outcome of parsing: options, or an exit code with the text to print (help, or an error).
struct ParsedOptions {
    std::optional<AppOptions> options;
    int exit_code = 0;
    std::string message;
};

[[nodiscard]] ParsedOptions parse_app_options(int argc, const char* const* argv);

// The data directory a run uses, by the precedence of --data-dir, $CONVOY_DATA_DIR,
// $XDG_DATA_HOME/convoy, $HOME/.local/share/convoy.
[[nodiscard]] std::string resolve_data_dir(const AppOptions& options);

}  // namespace convoy
