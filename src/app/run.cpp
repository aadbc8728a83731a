#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/scene_dump.h"
#include "game/level/stored_progress.h"
#include "layouts/content/content_loader.h"
#include "layouts/game_screens.h"
#include "layouts/game_services.h"
#include "layouts/level_clock.h"
#include "layouts/start_up_layout.h"
#include "platform/engine/browser_device.h"
#include "platform/engine/desktop_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_lookup.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/settings_store.h"
#include "platform/window/message_window.h"
#include "platform/window/rumble_device.h"
#include "platform/window/window.h"

namespace convoy {

namespace {

namespace fs = std::filesystem;

struct LogFile {
    std::FILE* file = nullptr;
    ~LogFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// Real seconds a headless autoplay may take before it gives up (a level that never ends).
constexpr double kAutoplayLimitSeconds = 1800.0;
constexpr int kDefaultFrames = 600;

// The refusal of --level/--vehicle/--screen by the stored progress and the screen list;
// empty when they can be played.
std::string check_choices(const AppOptions& options, const PreferenceStore& prefs, const GameSetup& setup,
                          int screen_count, const fs::path& prefs_file) {
    if (options.screen && *options.screen >= screen_count) {
        return "--screen " + std::to_string(*options.screen) + ": the screen list holds screens 0 to " +
               std::to_string(screen_count - 1);
    }
    if (options.level) {
        const int slots = level_slot_count(setup.content);
        const int open = std::max(1, prefs.get_int(progress::kUnlockLevelNo, 1));
        const int L = *options.level;
        if (L < 1 || L > slots) {
            return "--level " + std::to_string(L) + ": the level selection has levels 1 to " +
                   std::to_string(slots);
        }
        if (L > open) {
            return "--level " + std::to_string(L) + ": not open; the stored progress in " +
                   prefs_file.string() + " opens levels 1 to " + std::to_string(std::min(open, slots));
        }
    }
    if (options.vehicle) {
        const int V = *options.vehicle;
        const int count = static_cast<int>(setup.content.vehicles.size());
        if (V < 0 || V >= count) {
            return "--vehicle " + std::to_string(V) + ": the vehicles are 0 to " + std::to_string(count - 1);
        }
        if (V != 0 && !progress::vehicle_owned(prefs, V)) {
            return "--vehicle " + std::to_string(V) + ": not owned; the stored progress in " +
                   prefs_file.string() + " has no \"" + progress::vehicle_lock_key(V) + "\"";
        }
    }
    return {};
}

// A run that stops before its window opens says why on the terminal and, when it would have
// opened a window, in a small window of its own: a game started from a desktop has no
// terminal to read. Returns the exit code 1.
int stop_before_the_window(const std::string& message, bool windowed, const AppOptions& options,
                           std::ostream& err) {
    err << "convoy: " << message << "\n";
    if (windowed) {
        MessageWindowOptions dialog;
        dialog.title = "Convoy cannot start";
        dialog.message = message;
        dialog.frames = options.frames ? static_cast<std::uint64_t>(*options.frames) : 0U;
        dialog.screenshot = options.screenshot;
        (void)show_message_window(dialog);
    }
    return 1;
}

}  // namespace

std::unique_ptr<Device> make_run_device(bool in_window, DebugLog& log, const SettingsStore* settings) {
#ifdef __EMSCRIPTEN__
    // The browser vibrates the phone itself (when the player allows it) and opens links in a
    // new tab; gamepads connected to it rumble as on the desktop.
    std::function<bool()> allowed;
    if (settings != nullptr) {
        allowed = [settings] { return settings->get().vibration; };
    }
    auto browser = std::make_unique<BrowserDevice>(log, allowed);
    if (!in_window) {
        return browser;
    }
    return std::make_unique<RumbleDevice>(std::move(browser), std::move(allowed));
#else
    auto desktop = std::make_unique<DesktopDevice>(log);
    if (!in_window) {
        return desktop;
    }
    std::function<bool()> allowed;
    if (settings != nullptr) {
        allowed = [settings] { return settings->get().vibration; };
    }
    return std::make_unique<RumbleDevice>(std::move(desktop), std::move(allowed));
#endif
}

bool display_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int run_game(const AppOptions& options, std::ostream& out, std::ostream& err, const WindowRunHook& hook) {
    fs::path data_dir = resolve_data_dir(options);
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec || !fs::is_directory(data_dir)) {
        err << "convoy: data directory " << data_dir.string()
            << " cannot be used: " << (ec ? ec.message() : "not a directory") << "\n";
        return 1;
    }
    const bool headless = options.headless || !display_available();
    // One game per data directory, for the whole run: a second copy would store its own
    // progress over the first one's.
    std::string lock_error;
    std::optional<DataDirLock> lock = DataDirLock::acquire(data_dir, lock_error);
    if (!lock) {
        return stop_before_the_window(lock_error, !headless, options, err);
    }
    // The debug log goes to a file (DIR/convoy.log unless --log names one) or, with
    // --log -, to standard error; the terminal otherwise gets only the run's own messages.
    LogFile log_file;
    const bool log_to_terminal = options.log_file == "-";
    if (!log_to_terminal) {
        const fs::path log_path =
            options.log_file.empty() ? data_dir / "convoy.log" : fs::path(options.log_file);
        log_file.file = std::fopen(log_path.c_str(), "a");
        if (log_file.file == nullptr) {
            err << "convoy: log file " << log_path.string() << " cannot be opened for writing\n";
            return 1;
        }
    }

    auto setup = std::make_shared<GameSetup>();
    const fs::path assets = default_assets_dir();
    ContentLoad content = load_content(assets);
    if (!content.ok()) {
        for (const std::string& problem : content.problems) {
            err << "convoy: " << problem << "\n";
        }
        return 1;
    }
    setup->content = std::move(content.content);
    const fs::path config_file =
        options.config_file.empty() ? assets / "config" / "default.json" : fs::path(options.config_file);
    ConfigLoad config = load_config(config_file);
    if (config.ok()) {
        for (const std::string& problem : check_ad_settings(config.config)) {
            config.problems.push_back(config_file.string() + ": " + problem);
        }
    }
    if (!config.ok()) {
        for (const std::string& problem : config.problems) {
            err << "convoy: " << problem << "\n";
        }
        return 1;
    }
    setup->config = std::move(config.config);
    if (options.screen && *options.screen != 0) {
        setup->after_start_up = options.screen;
    }

    if (!options.headless && headless) {
        err << "convoy: no display ($DISPLAY is not set); running headless\n";
    }
    if (headless && !options.screenshot.empty()) {
        err << "convoy: --screenshot needs a window; no screenshot is written in a headless run\n";
    }

    EngineOptions engine_options;
    engine_options.fixed_step = 1.0 / options.fps;
    engine_options.seed = options.seed;
    Engine engine(std::move(engine_options));
    if (log_file.file != nullptr) {
        engine.log().set_sink(DebugLog::stream_sink(log_file.file));
    } else {
        engine.log().set_sink([&err](const std::string& line) { err << line << "\n"; });
    }
    engine.log().write("content: " + assets.string());
    const fs::path prefs_file = data_dir / "prefs.json";
    auto owned_store = std::make_unique<FilePreferenceStore>(prefs_file, engine.log());
    FilePreferenceStore& store = *owned_store;
    if (!store.read_error().empty()) {
        return stop_before_the_window(
            store.read_error() +
                "; the file is left as it is (make it readable for this user, or use another --data-dir)",
            !headless, options, err);
    }
    if (!store.problems().empty()) {
        err << "convoy: " << prefs_file.string() << ": " << store.problems().front()
            << (store.quarantined().empty() ? std::string("; not replaced until a copy of it can be kept")
                                            : "; kept aside as " + store.quarantined().string())
            << "; the run goes on from what could be read\n";
    }
    engine.set_preferences(std::move(owned_store));

    const fs::path settings_file = resolve_config_dir(options.config_dir) / "settings.json";
    auto settings_store = std::make_unique<SettingsStore>(settings_file, engine.log());
    if (!settings_store->read_error().empty()) {
        return stop_before_the_window(settings_store->read_error() +
                                          "; the file is left as it is (make it readable for this user, "
                                          "or use another --config-dir)",
                                      !headless, options, err);
    }
    if (!settings_store->problems().empty()) {
        err << "convoy: " << settings_file.string() << ": " << settings_store->problems().front()
            << (settings_store->kept_copy().empty()
                    ? std::string()
                    : "; kept aside as " + settings_store->kept_copy().string())
            << "; the run goes on from what could be read\n";
    }
    SettingsStore& settings = engine.services().set(std::move(settings_store));
    engine.set_device(make_run_device(!headless, engine.log(), &settings));
    install_game_services(engine, setup->config, data_dir, options.seed);
    add_game_screens(engine, setup);
    if (std::string refused =
            check_choices(options, engine.prefs(), *setup, engine.screens().size(), prefs_file);
        !refused.empty()) {
        err << "convoy: " << refused << "\n";
        return 2;
    }
    engine.load_screen_now(0);

    std::optional<Autoplay> autoplay;
    if (options.autoplay != AutoplayMode::kOff) {
        autoplay.emplace(AutoplaySettings{options.autoplay, options.consent, options.level, options.vehicle});
    }
    ReplayScript replay(options.presses, options.backs);
    double game_time = 0.0;
    std::optional<int> played_level;
    // Between frames: the replay's and the autoplay's presses, and the level's game time.
    ComponentLookup<LevelClock> level_clock;
    auto note_game_time = [&] {
        if (auto* clock = level_clock.find(engine)) {
            game_time = engine.time().scaled_time() - clock->started_at();
            played_level = clock->level();
        }
    };
    // A failed save is retried at every frame; the player hears of the first failure at once.
    bool save_failure_told = false;
    auto tell_save_failure = [&] {
        if (!save_failure_told && !store.save_error().empty()) {
            err << "convoy: progress not saved: " << store.save_error() << "; retrying at every frame\n";
            save_failure_told = true;
        }
    };
    auto between_frames = [&] {
        note_game_time();
        tell_save_failure();
        settings.flush();
        replay.before_frame(engine);
        if (autoplay) {
            autoplay->before_frame(engine);
            if (autoplay->finished()) {
                engine.request_quit();
            }
        }
    };

    int ran = 0;
    int window_status = 0;
    if (headless) {
        const int frames = options.frames.value_or(
            autoplay ? static_cast<int>(kAutoplayLimitSeconds * options.fps) : kDefaultFrames);
        while (ran < frames && !engine.quit_requested()) {
            between_frames();
            if (engine.quit_requested()) {
                break;
            }
            engine.run_frame();
            ++ran;
        }
    } else {
        WindowOptions window;
        window.frames = options.frames ? static_cast<std::uint64_t>(*options.frames) : 0U;
        window.screenshot = options.screenshot;
        window.width = options.window_width;
        window.height = options.window_height;
        window.quality = options.quality;
        window.quality_from_settings = !options.quality_given;
        // Multisampling doubles the cost of every pixel on a software renderer; the scene's
        // own quality setting is the way to trade looks for speed.
        window.multisample = false;
        // A size on the command line, or a screenshot run, is for this run only.
        window.place_from_settings = !options.window_size_given && options.screenshot.empty();
        window.screenshot_dir = resolve_pictures_dir(data_dir.string());
        if (!options.screenshot.empty()) {
            // A screenshot of frame N: every frame steps 1/fps, as fast as the machine draws.
            window.fixed_step = 1.0 / options.fps;
            window.max_fps = 0;
            window.vsync = false;
        }
        window.before_frame = [&](WindowControl& control) {
            ran = static_cast<int>(control.frames_run());
            between_frames();
            if (hook) {
                hook(control, engine);
            }
        };
        window_status = run_window(engine, window);
        ran = static_cast<int>(engine.time().frame());
        if (window_status != 0) {
            err << "convoy: the window run failed (no window or OpenGL 3.3 context, or the screenshot "
                   "could not be written); the debug log says why\n";
        }
    }
    note_game_time();
    const bool saved = store.flush();
    tell_save_failure();
    settings.flush_all();

    int status = window_status == 0 ? 0 : 1;
    if (!saved) {
        err << "convoy: the run ends with progress not saved to " << prefs_file.string() << ": "
            << store.save_error() << "\n";
        status = 1;
    } else if (store.failed_saves() > 0) {
        err << "convoy: progress saved to " << prefs_file.string() << " after " << store.failed_saves()
            << " failed attempt(s)\n";
    }
    if (!options.dump_scene.empty()) {
        std::string error;
        if (!write_scene_dump(engine, options.dump_scene, error)) {
            err << "convoy: scene dump " << options.dump_scene << " " << error << "\n";
            status = 1;
        }
    }
    std::string result = "frames";
    if (autoplay && autoplay->finished() && autoplay->result()) {
        result = *autoplay->result();
    } else if (engine.quit_requested()) {
        result = "quit";
    }
    nlohmann::json summary = {{"result", result},
                              {"screen", engine.screens().current()},
                              {"level", played_level.value_or(engine.prefs().get_int(progress::kLevelNo))},
                              {"stored_level", engine.prefs().get_int(progress::kLevelNo)},
                              {"vehicle", engine.prefs().get_int(progress::kVehicle)},
                              {"game_time", game_time},
                              {"frames", ran},
                              {"cash", engine.prefs().get_int(progress::kCash)},
                              {"saved", saved}};
    out << summary.dump() << "\n";
    return status;
}

}  // namespace convoy
