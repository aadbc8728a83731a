#include "app/run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ads/mediation/ads_manager.h"
#include "game/level/stored_progress.h"
#include "platform/desktop_device.h"
#include "platform/engine.h"

namespace convoy {

namespace {

// The screens that exist so far; the full game's layouts replace this list.
void add_screens(Engine& engine) {
    engine.screens().add("start-up",
                         [](Engine& e) { e.create_object("Adsmanager").add_component<AdsManager>(); });
}

struct LogFile {
    std::FILE* file = nullptr;
    ~LogFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

}  // namespace

int run_game(const AppOptions& options, std::ostream& out, std::ostream& err) {
    std::filesystem::path data_dir = resolve_data_dir(options);
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec || !std::filesystem::is_directory(data_dir)) {
        err << "convoy: data directory " << data_dir.string()
            << " cannot be used: " << (ec ? ec.message() : "not a directory") << "\n";
        return 1;
    }
    LogFile log_file;
    if (!options.log_file.empty()) {
        log_file.file = std::fopen(options.log_file.c_str(), "a");
        if (log_file.file == nullptr) {
            err << "convoy: log file " << options.log_file << " cannot be opened for writing\n";
            return 1;
        }
    }

    EngineOptions engine_options;
    engine_options.fixed_step = 1.0 / options.fps;
    engine_options.seed = options.seed;
    Engine engine(std::move(engine_options));
    if (log_file.file != nullptr) {
        engine.log().set_sink(DebugLog::stream_sink(log_file.file));
    }
    engine.set_preferences(std::make_unique<FilePreferenceStore>(data_dir / "prefs.json", engine.log()));
    engine.set_device(std::make_unique<DesktopDevice>(engine.log()));
    add_screens(engine);
    engine.load_screen_now(0);

    const int frames = options.frames.value_or(600);
    int ran = 0;
    while (ran < frames && !engine.quit_requested()) {
        engine.run_frame();
        ++ran;
    }
    engine.prefs().flush();

    nlohmann::json summary = {{"result", engine.quit_requested() ? "quit" : "frames"},
                              {"screen", engine.screens().current()},
                              {"level", engine.prefs().get_int(progress::kLevelNo)},
                              {"vehicle", engine.prefs().get_int(progress::kVehicle)},
                              {"game_time", 0.0},
                              {"frames", ran},
                              {"cash", engine.prefs().get_int(progress::kCash)}};
    out << summary.dump() << "\n";
    return 0;
}

}  // namespace convoy
