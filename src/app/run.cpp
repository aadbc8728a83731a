#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__
#include <iostream>

#include <emscripten.h>
#endif

#include "app/autoplay.h"
#include "app/front_end.h"
#include "app/replay.h"
#include "app/scene_dump.h"
#include "game/level/stored_progress.h"
#include "layouts/content/content_loader.h"
#include "layouts/game_screens.h"
#include "layouts/game_services.h"
#include "layouts/level_clock.h"
#include "layouts/start_up_layout.h"
#include "platform/core/cpu_clock.h"
#include "platform/engine/browser_device.h"
#include "platform/engine/desktop_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_lookup.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/settings_store.h"
#include "platform/window/message_window.h"
#include "platform/window/window.h"

namespace convoy {

namespace {

namespace fs = std::filesystem;

// Closes the log on every return path of run_game. It is declared there before the engine, so it
// is destroyed after it, and the engine's log sink has an open file for as long as the engine
// lives. A null file means the log goes to the error stream instead.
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
// Length of a headless run with neither --frames nor an autoplay: 600 steps of 1/60 s are 10 s at
// the default rate.
constexpr int kDefaultFrames = 600;

// The refusal of --level/--vehicle/--screen by the stored progress and the screen list;
// empty when they can be played.
std::string check_choices(const AppOptions& options, const PreferenceStore& prefs, const GameSetup& setup,
                          int screen_count, const fs::path& prefs_file) {
    // The count itself is already out of range: with 7 screens, 7 is refused and the text names 0
    // to 6.
    if (options.screen && *options.screen >= screen_count) {
        return "--screen " + std::to_string(*options.screen) + ": the screen list holds screens 0 to " +
               std::to_string(screen_count - 1);
    }
    if (options.level) {
        const int slots = level_slot_count(setup.content);
        // A stored value of 0 or less still leaves level 1 open.
        const int open = std::max(1, prefs.get_int(progress::kUnlockLevelNo, 1));
        const int L = *options.level;
        if (L < 1 || L > slots) {
            return "--level " + std::to_string(L) + ": the level selection has levels 1 to " +
                   std::to_string(slots);
        }
        // The slot check comes first, so this refusal is about progress alone: with 10 slots and 3
        // open, level 5 is refused here and level 11 above.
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
        // Vehicle 0 needs no stored key, so a new, empty store can still play it.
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
int stop_before_the_window(const std::string& message, const FrontEnd* windowed, const AppOptions& options,
                           std::ostream& err) {
    err << "convoy: " << message << "\n";
    if (windowed != nullptr) {
        MessageWindowOptions dialog;
        dialog.title = "Convoy cannot start";
        dialog.message = message;
        dialog.frames = options.frames ? static_cast<std::uint64_t>(*options.frames) : 0U;
        dialog.screenshot = options.screenshot;
        (void)windowed->show_message_window(dialog);
    }
    return 1;
}

// One run of the game, from its set-up to its summary line. Its state outlives any one call
// so that the frames can be driven from outside (a browser's frame callback) as well as by
// run_game's own loop.
class GameRun {
public:
    GameRun(AppOptions options, std::ostream& out, std::ostream& err, const FrontEnd* front_end,
            WindowRunHook hook)
        : options_(std::move(options)), out_(out), err_(err), front_end_(front_end), hook_(std::move(hook)) {}

    // Sets the run up (data directory and its lock, log, content, stores, screens); the exit
    // code when the run stops before its first frame.
    [[nodiscard]] std::optional<int> start();
    [[nodiscard]] bool headless() const { return headless_; }
    // The front end a window run goes through (not null unless headless()).
    [[nodiscard]] const FrontEnd& front_end() const { return *front_end_; }
    [[nodiscard]] Engine& engine() { return *engine_; }
    // Runs the headless frames to the end of the run.
    void run_headless();
    // The options of the run's window (its hook plays the run's between-frame steps).
    [[nodiscard]] const WindowOptions& window_options();
    // Saves, writes the summary line and returns the exit code; `window_status` is the
    // window run's status (nullopt for a headless run).
    int finish(std::optional<int> window_status);

private:
    void note_game_time();
    // A failed save is retried at every frame; the player hears of the first failure at once.
    void tell_save_failure();
    // Between frames: the replay's and the autoplay's presses, and the level's game time.
    void between_frames();

    AppOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    const FrontEnd* front_end_ = nullptr;
    WindowRunHook hook_;
    // In the order they are made, so that they go in the reverse order (the engine logs to
    // the log file until it is gone; the lock is let go last).
    fs::path data_dir_;
    bool headless_ = false;
    std::optional<DataDirLock> lock_;
    LogFile log_file_;
    std::unique_ptr<Engine> engine_;
    fs::path prefs_file_;
    FilePreferenceStore* store_ = nullptr;
    SettingsStore* settings_ = nullptr;
    std::optional<Autoplay> autoplay_;
    std::optional<ReplayScript> replay_;
    ComponentLookup<LevelClock> level_clock_;
    double game_time_ = 0.0;
    std::optional<int> played_level_;
    bool save_failure_told_ = false;
    int ran_ = 0;
    WindowOptions window_;
};

}  // namespace

std::unique_ptr<Device> make_platform_device(DebugLog& log, const SettingsStore* settings) {
#ifdef __EMSCRIPTEN__
    // The browser vibrates the phone itself (when the player allows it) and opens links in a
    // new tab.
    std::function<bool()> allowed;
    if (settings != nullptr) {
        allowed = [settings] { return settings->get().vibration; };
    }
    return std::make_unique<BrowserDevice>(log, std::move(allowed));
#else
    (void)settings;
    return std::make_unique<DesktopDevice>(log);
#endif
}

bool display_available() {
#ifdef __EMSCRIPTEN__
    // A page has its canvas; Node.js has no display at all.
    return EM_ASM_INT({ return typeof document != 'undefined' ? 1 : 0; }) != 0;
#endif
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::optional<int> GameRun::start() {
    const AppOptions& options = options_;
    std::ostream& err = err_;
    data_dir_ = resolve_data_dir(options);
    const fs::path& data_dir = data_dir_;
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec || !fs::is_directory(data_dir)) {
        err << "convoy: data directory " << data_dir.string()
            << " cannot be used: " << (ec ? ec.message() : "not a directory") << "\n";
        return 1;
    }
    const bool display = display_available();
    headless_ = front_end_ == nullptr || options.headless || !display;
    const bool headless = headless_;
    const FrontEnd* windowed = headless ? nullptr : front_end_;
    // One game per data directory, for the whole run: a second copy would store its own
    // progress over the first one's.
    std::string lock_error;
    lock_ = DataDirLock::acquire(data_dir, lock_error);
    if (!lock_) {
        return stop_before_the_window(lock_error, windowed, options, err);
    }
    // The debug log goes to a file (DIR/convoy.log unless --log names one) or, with
    // --log -, to standard error; the terminal otherwise gets only the run's own messages.
    LogFile& log_file = log_file_;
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

    if (!options.headless && !display) {
        err << "convoy: no display ($DISPLAY is not set); running headless\n";
    }
    if (headless && !options.screenshot.empty()) {
        err << "convoy: --screenshot needs a window; no screenshot is written in a headless run\n";
    }

    EngineOptions engine_options;
    engine_options.fixed_step = 1.0 / options.fps;
    engine_options.seed = options.seed;
    engine_ = std::make_unique<Engine>(std::move(engine_options));
    Engine& engine = *engine_;
    if (log_file.file != nullptr) {
        engine.log().set_sink(DebugLog::stream_sink(log_file.file));
    } else {
        engine.log().set_sink([&err](const std::string& line) { err << line << "\n"; });
    }
    engine.log().write("content: " + assets.string());
    prefs_file_ = data_dir / "prefs.json";
    const fs::path& prefs_file = prefs_file_;
    auto owned_store = std::make_unique<FilePreferenceStore>(prefs_file, engine.log());
    store_ = owned_store.get();
    FilePreferenceStore& store = *store_;
    if (!store.read_error().empty()) {
        return stop_before_the_window(
            store.read_error() +
                "; the file is left as it is (make it readable for this user, or use another --data-dir)",
            windowed, options, err);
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
                                      windowed, options, err);
    }
    if (!settings_store->problems().empty()) {
        err << "convoy: " << settings_file.string() << ": " << settings_store->problems().front()
            << (settings_store->kept_copy().empty()
                    ? std::string()
                    : "; kept aside as " + settings_store->kept_copy().string())
            << "; the run goes on from what could be read\n";
    }
    settings_ = &engine.services().set(std::move(settings_store));
    SettingsStore& settings = *settings_;
    engine.set_device(headless ? make_platform_device(engine.log(), &settings)
                               : front_end_->window_device(engine.log(), &settings));
    install_game_services(engine, setup->config, data_dir, options.seed);
    add_game_screens(engine, setup);
    if (std::string refused =
            check_choices(options, engine.prefs(), *setup, engine.screens().size(), prefs_file);
        !refused.empty()) {
        err << "convoy: " << refused << "\n";
        return 2;
    }
    engine.load_screen_now(0);

    if (options.autoplay != AutoplayMode::kOff) {
        autoplay_.emplace(
            AutoplaySettings{options.autoplay, options.consent, options.level, options.vehicle});
    }
    replay_.emplace(options.presses, options.backs);
    return std::nullopt;
}

void GameRun::note_game_time() {
    if (auto* clock = level_clock_.find(*engine_)) {
        game_time_ = engine_->time().scaled_time() - clock->started_at();
        played_level_ = clock->level();
    }
}

void GameRun::tell_save_failure() {
    if (!save_failure_told_ && !store_->save_error().empty()) {
        err_ << "convoy: progress not saved: " << store_->save_error() << "; retrying at every frame\n";
        save_failure_told_ = true;
    }
}

void GameRun::between_frames() {
    note_game_time();
    tell_save_failure();
    settings_->flush();
    replay_->before_frame(*engine_);
    if (autoplay_) {
        autoplay_->before_frame(*engine_);
        if (autoplay_->finished()) {
            engine_->request_quit();
        }
    }
}

void GameRun::run_headless() {
    Engine& engine = *engine_;
    const int frames = options_.frames.value_or(
        autoplay_ ? static_cast<int>(kAutoplayLimitSeconds * options_.fps) : kDefaultFrames);
    // The CPU of frames `from` to the end: a benchmark's figure that leaves out the start-up.
    const std::optional<int> from = options_.frame_cpu_from;
    double cpu_at_from = 0.0;
    while (ran_ < frames && !engine.quit_requested()) {
        between_frames();
        if (engine.quit_requested()) {
            break;
        }
        if (from && ran_ == *from) {
            cpu_at_from = process_cpu_seconds();
        }
        engine.run_frame();
        ++ran_;
    }
    if (from) {
        if (ran_ > *from) {
            const double per_frame = (process_cpu_seconds() - cpu_at_from) / (ran_ - *from);
            err_ << fmt::format("frame cpu: {} frames from frame {}, {:.3f} us per frame\n", ran_ - *from,
                                *from, per_frame * 1e6);
        } else {
            err_ << fmt::format("frame cpu: the run ended at frame {}, before frame {}\n", ran_, *from);
        }
    }
}

const WindowOptions& GameRun::window_options() {
    const AppOptions& options = options_;
    WindowOptions& window = window_;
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
    window.screenshot_dir = resolve_pictures_dir(data_dir_.string());
    if (!options.screenshot.empty()) {
        // A screenshot of frame N: every frame steps 1/fps, as fast as the machine draws.
        window.fixed_step = 1.0 / options.fps;
        window.max_fps = 0;
        window.vsync = false;
    }
    window.before_frame = [this](WindowControl& control) {
        ran_ = static_cast<int>(control.frames_run());
        between_frames();
        if (hook_) {
            hook_(control, *engine_);
        }
    };
    return window;
}

int GameRun::finish(std::optional<int> window_status) {
    Engine& engine = *engine_;
    FilePreferenceStore& store = *store_;
    std::ostream& err = err_;
    if (window_status) {
        ran_ = static_cast<int>(engine.time().frame());
        if (*window_status != 0) {
            err << "convoy: the window run failed (no window or OpenGL 3.3 context, or the screenshot "
                   "could not be written); the debug log says why\n";
        }
    }
    note_game_time();
    const bool saved = store.flush();
    tell_save_failure();
    settings_->flush_all();

    int status = window_status.value_or(0) == 0 ? 0 : 1;
    if (!saved) {
        err << "convoy: the run ends with progress not saved to " << prefs_file_.string() << ": "
            << store.save_error() << "\n";
        status = 1;
    } else if (store.failed_saves() > 0) {
        err << "convoy: progress saved to " << prefs_file_.string() << " after " << store.failed_saves()
            << " failed attempt(s)\n";
    }
    if (!options_.dump_scene.empty()) {
        std::string error;
        if (!write_scene_dump(engine, options_.dump_scene, error)) {
            err << "convoy: scene dump " << options_.dump_scene << " " << error << "\n";
            status = 1;
        }
    }
    std::string result = "frames";
    if (autoplay_ && autoplay_->finished() && autoplay_->result()) {
        result = *autoplay_->result();
    } else if (engine.quit_requested()) {
        result = "quit";
    }
    nlohmann::json summary = {{"result", result},
                              {"screen", engine.screens().current()},
                              {"level", played_level_.value_or(engine.prefs().get_int(progress::kLevelNo))},
                              {"stored_level", engine.prefs().get_int(progress::kLevelNo)},
                              {"vehicle", engine.prefs().get_int(progress::kVehicle)},
                              {"game_time", game_time_},
                              {"frames", ran_},
                              {"cash", engine.prefs().get_int(progress::kCash)},
                              {"saved", saved}};
    out_ << summary.dump() << "\n";
    return status;
}

int run_game_with(const AppOptions& options, std::ostream& out, std::ostream& err, const FrontEnd* front_end,
                  const WindowRunHook& hook) {
    GameRun run(options, out, err, front_end, hook);
    if (const std::optional<int> stopped = run.start()) {
        return *stopped;
    }
    if (run.headless()) {
        run.run_headless();
        return run.finish(std::nullopt);
    }
    const int window_status = run.front_end().run_window(run.engine(), run.window_options());
    return run.finish(window_status);
}

#ifdef __EMSCRIPTEN__
void start_game_in_browser(const AppOptions& options, const FrontEnd& front_end) {
    auto run = std::make_unique<GameRun>(options, std::cout, std::cerr, &front_end, WindowRunHook{});
    if (const std::optional<int> stopped = run->start()) {
        std::cout.flush();
        return;
    }
    if (run->headless()) {
        run->run_headless();
        (void)run->finish(std::nullopt);
        std::cout.flush();
        return;
    }
    GameRun& game = *run;
    front_end.start_window_in_browser(game.engine(), game.window_options(),
                                      [owned = run.release()](int status) {
                                          const std::unique_ptr<GameRun> ended(owned);
                                          const int code = ended->finish(status);
                                          std::cout.flush();
                                          // The page stays: its shell says that the game has ended (Exit, the
                                          // end of an autoplay).
                                          EM_ASM(
                                              {
                                                  if (typeof Module['convoyEnded'] == 'function') {
                                                      Module['convoyEnded']($0);
                                                  }
                                              },
                                              code);
                                      });
}
#endif

}  // namespace convoy
