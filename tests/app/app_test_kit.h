#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run.h"
#include "support/temp_dir.h"

namespace convoy::testing {

// The outcome of one in-process run of the executable.
struct RunOutcome {
    int exit_code = 0;
    nlohmann::json summary;  // null when no summary line was printed
    std::string err;
};

inline RunOutcome run(const AppOptions& options, const WindowRunHook& hook = {}) {
    std::ostringstream out;
    std::ostringstream err;
    RunOutcome r;
    r.exit_code = run_game(options, out, err, hook);
    r.err = err.str();
    if (!out.str().empty()) {
        r.summary = nlohmann::json::parse(out.str());
    }
    return r;
}

// Headless options on `dir`, with the log in dir/log.txt and the settings in dir/config.
inline AppOptions headless(const TempDir& dir) {
    AppOptions o;
    o.headless = true;
    o.data_dir = dir.path().string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    return o;
}

}  // namespace convoy::testing
