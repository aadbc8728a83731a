#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run.h"
#include "platform/window/window.h"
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

// Steps of a player in a window run, one after another, each once the one before is done
// and a few frames have passed (so that what a step did has been drawn, and the keyboard
// focus has followed it). A step returns false to be tried again at the next frame.
class Player {
public:
    using Step = std::function<bool(WindowControl&, Engine&)>;
    void then(Step step) { steps_.push_back(std::move(step)); }
    void play(WindowControl& control, Engine& engine) {
        if (++frames_ < kFramesBetween || next_ >= steps_.size()) {
            return;
        }
        if (steps_[next_](control, engine)) {
            ++next_;
            frames_ = 0;
        }
    }
    [[nodiscard]] bool done() const { return next_ >= steps_.size(); }
    [[nodiscard]] std::size_t at() const { return next_; }

private:
    static constexpr int kFramesBetween = 3;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int frames_ = 0;
};

// A copy of the shipped assets that a test may change; runs read it through
// $CONVOY_ASSETS_DIR while the copy lives.
struct AssetsCopy {
    TempDir dir;
    AssetsCopy() {
        std::filesystem::copy(CONVOY_ASSETS_DIR, dir.path(), std::filesystem::copy_options::recursive);
        ::setenv("CONVOY_ASSETS_DIR", dir.path().c_str(), 1);
    }
    ~AssetsCopy() { ::unsetenv("CONVOY_ASSETS_DIR"); }
    AssetsCopy(const AssetsCopy&) = delete;
    AssetsCopy& operator=(const AssetsCopy&) = delete;
};

// A scene dump (--dump-scene) read back.
inline nlohmann::json read_scene(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// The dumped object at `path`; null when the dump has none.
inline nlohmann::json object_at(const nlohmann::json& scene, const std::string& path) {
    for (const auto& o : scene["objects"]) {
        if (o["path"] == path) {
            return o;
        }
    }
    return nullptr;
}

}  // namespace convoy::testing
