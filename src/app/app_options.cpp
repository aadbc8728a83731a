#include "app/app_options.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

namespace convoy {

ParsedOptions parse_app_options(int argc, const char* const* argv) {
    AppOptions o;
    CLI::App app{"Convoy: drive military vehicles through checkpoint courses against the clock", "convoy"};
    app.add_flag("--headless", o.headless, "run without a window, on the fixed step");
    app.add_option("--frames", o.frames, "end the run after N frames")->check(CLI::Range(1, 1000000000));
    app.add_option("--fps", o.fps, "frames per second of the fixed step (headless)")
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("--seed", o.seed, "seed of the random source");
    app.add_option("--data-dir", o.data_dir, "where prefs.json and analytics.jsonl live");
    app.add_option("--log", o.log_file, "write debug log lines to FILE instead of standard error");
    ParsedOptions parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.message = app.help();
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.exit_code = 2;
        parsed.message = std::string("convoy: ") + e.what() + " (see convoy --help)";
        return parsed;
    }
    parsed.options = o;
    return parsed;
}

std::string resolve_data_dir(const AppOptions& options) {
    if (!options.data_dir.empty()) {
        return options.data_dir;
    }
    if (const char* env = std::getenv("CONVOY_DATA_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/convoy";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/convoy";
}

}  // namespace convoy
