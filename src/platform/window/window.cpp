/*
 * Opens an SDL window with an OpenGL context and runs the engine in it frame by frame. open() sets
 * up the window, the UI, the renderer and the services and hooks render() into the engine; frame()
 * then takes events, settings and input before it runs the engine, and the destructor undoes it
 * all. Frame timing is kept apart in pace() and next_step(), because run() waits between frames
 * itself while in a browser the page calls back for each one. Settings changes are noticed by
 * their revision number. The engine is held by reference and must outlive the run.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/audio/sdl_audio_backend.h"
#include "platform/engine/scene_object.h"
#include "platform/render/frame_capture.h"
#include "platform/render/gl_context.h"
#include "platform/render/png_image.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_button.h"
#include "platform/window/app_icon.h"
#include "platform/window/window_class.h"
#include "platform/window/window_run.h"
#include "platform/world/terrain.h"

namespace convoy {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLongestStep = 0.1;  // seconds; a longer stall is run as this step

}  // namespace

// Also cleans up after an open() that stopped halfway, which is why the handles are tested one by
// one.
WindowRun::~WindowRun() {
    // The hook captures `this`, so it has to go before anything render() uses.
    engine_.set_render_hook(nullptr);
    if (driving_ != nullptr) {
        *driving_ = DrivingInput{};  // nothing keeps driving once the window is gone
    }
    renderer_.reset();
    ui_.reset();  // Dear ImGui and the UI's shaders go before the context they draw with
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerClose(pad);
    }
    if (virtual_pad_ != nullptr) {
        // The id is read while the joystick is still open. Detaching wants a device index, which
        // shifts as devices come and go, so the index is looked up by id afterwards.
        const SDL_JoystickID id = SDL_JoystickInstanceID(virtual_pad_);
        SDL_JoystickClose(virtual_pad_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    if (gl_ != nullptr) {
        SDL_GL_DeleteContext(gl_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    // SDL counts its subsystem starts, so this quits the same set that open() started, and only if
    // that start succeeded.
    if (sdl_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
}

// On failure it returns false and leaves what was made so far to the destructor.
bool WindowRun::open() {
    // Both objects live until open() returns and so span the creation of the window and the
    // context.
    const SoftwareRendererThreads threads;
    const ScopedWindowClass window_class(options_.window_class);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    sdl_ = true;
#ifdef CONVOY_GLES
    // SDL applies these attributes to windows and contexts made later, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer: the scene renderer draws into frame buffers of its own and then over
    // the window, which Mesa's software renderer does much faster into a window without one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    settings_ = engine_.services().find<SettingsStore>();
    int w = std::max(options_.width, 64);
    int h = std::max(options_.height, 64);
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.place_from_settings && settings_ != nullptr) {
        const GameSettings& s = settings_->get();
        w = s.window_width;
        h = s.window_height;
        // A saved position counts only when both coordinates are there; otherwise the window is
        // centred.
        if (s.window_x && s.window_y) {
            x = *s.window_x;
            y = *s.window_y;
        }
        if (s.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    // Smooth edges where the driver offers them, plain otherwise.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options_.multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options_.multisample ? 4 : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
    if (window_ != nullptr) {
        gl_ = SDL_GL_CreateContext(window_);
    }
    // Covers a failed window as well as a failed context. SDL picks the pixel format when it makes
    // the window, so trying without multisampling takes a new window and not just a new context.
    if (gl_ == nullptr) {
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
        if (window_ == nullptr) {
            fail(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        // window_ stays set here, and the destructor closes it.
        if (gl_ == nullptr) {
            fail(std::string("cannot make an OpenGL 3.3 context: ") + SDL_GetError());
            return false;
        }
    }
    SDL_GL_MakeCurrent(window_, gl_);
    if (const std::string note = threads.note(); !note.empty()) {
        engine_.log().write(note);
    }
    apply_settings();  // vsync is set on the new context before anything is drawn
    const RgbaImage icon = draw_app_icon(64);
    // The surface borrows the icon's pixels, so `icon` must outlive it; SDL keeps its own copy for
    // the window. A row is width * 4 bytes, 256 for an icon 64 wide.
    if (SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels.data()), icon.width,
                                               icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    ui_ = std::make_unique<UiRenderer>();
    if (!ui_->start(window_, gl_)) {
        fail("cannot start Dear ImGui on the window");
        return false;
    }
    quality_ =
        options_.quality_from_settings && settings_ != nullptr ? settings_->get().quality : options_.quality;
    renderer_ = std::make_unique<SceneRenderer>(quality_);
    // Reported without returning: the window opens all the same.
    if (!renderer_->ready()) {
        fail("the scene shaders did not build: " + renderer_->error());
    }
    if (!ui_->painter_ready()) {
        fail("the UI shaders did not build (Dear ImGui's own backend draws the UI): " + ui_->painter_error());
    }

    if (options_.sound) {
        engine_.audio().set_backend(std::make_unique<SdlAudioBackend>(engine_.log()));
    }
    // A DrivingInput already registered is reused, so whoever holds it sees this window's input;
    // otherwise one is made and the engine's services own it.
    driving_ = engine_.services().find<DrivingInput>();
    if (driving_ == nullptr) {
        driving_ = &engine_.services().set(std::make_unique<DrivingInput>());
    }
    display_ = engine_.services().find<DisplayArea>();
    if (display_ == nullptr) {
        display_ = &engine_.services().set(std::make_unique<DisplayArea>());
    }
    // Needs display_, which is set just above.
    measure_display();
    // Comes last because render() uses renderer_ and ui_ without testing them.
    engine_.set_render_hook([this] { render(); });
    return true;
}

void WindowRun::measure_display() {
    SDL_Rect usable{0, 0, 0, 0};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (display_ == nullptr || index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0) {
        return;  // what was known stays; with nothing known, every size is offered
    }
    display_->usable_width = usable.w;
    display_->usable_height = usable.h;
}

// Called once from open() and then in each frame; it does its work only when the revision has
// changed.
void WindowRun::apply_settings() {
    const GameSettings defaults;
    const GameSettings& s = settings_ != nullptr ? settings_->get() : defaults;
    // Without a settings store the revision stays 1, so the defaults are applied exactly once.
    const std::uint64_t revision = settings_ != nullptr ? settings_->revision() : 1;
    if (revision == applied_revision_) {
        return;
    }
    // A revision of 0 stands for nothing applied yet.
    const bool first = applied_revision_ == 0;
    applied_revision_ = revision;
    // A fixed-step run (screenshots, tests) is paced by its options alone.
    const bool paced_by_options = options_.fixed_step > 0.0 || settings_ == nullptr;
    const bool vsync = paced_by_options ? options_.vsync : s.vsync;
    max_fps_ = paced_by_options ? options_.max_fps : s.frame_cap;
    // SDL returns non-zero when the driver refuses the swap interval.
    if (vsync && SDL_GL_SetSwapInterval(1) != 0) {
        SDL_GL_SetSwapInterval(0);  // no vsync here: the frame cap paces the run
    } else if (!vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    engine_.audio().set_mix(AudioMix{s.master_volume, s.music_volume, s.effects_volume});
    dead_zone_ = s.dead_zone;
    // On the call from open() there is no renderer yet, and open() picks the quality itself. Later
    // the new renderer is built before the old one is dropped, so both exist for a moment.
    if (options_.quality_from_settings && renderer_ && s.quality != quality_) {
        // The renderer draws at one quality from its making: a new one for the new choice.
        quality_ = s.quality;
        renderer_ = std::make_unique<SceneRenderer>(quality_);
    }
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
        for (std::size_t k = 0; k < kKeysPerAction; ++k) {
            const std::string& name = s.keys[a][k];
            // An empty name means unbound. SDL also gives SDL_SCANCODE_UNKNOWN for a name it does
            // not know, so such a key ends up unbound too.
            keys_[a][k] = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        }
    }
    const GameSettings pad_defaults;
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
        for (std::size_t k = 0; k < kKeysPerAction; ++k) {
            const std::string& name = s.pad_buttons[a][k];
            SDL_GameControllerButton button = name.empty()
                                                  ? SDL_CONTROLLER_BUTTON_INVALID
                                                  : SDL_GameControllerGetButtonFromString(name.c_str());
            // Tells an unknown name from an empty one. An empty name is a deliberate gap and stays
            // unbound; an unknown one takes the default of the same action and slot, if that has
            // one.
            if (!name.empty() && button == SDL_CONTROLLER_BUTTON_INVALID) {
                const std::string& fallback = pad_defaults.pad_buttons[a][k];
                fail("the gamepad button \"" + name + "\" bound to " +
                     key_action_name(static_cast<KeyAction>(a)) + " is not one SDL knows; " +
                     (fallback.empty() ? std::string("left unbound")
                                       : "\"" + fallback + "\" is used instead"));
                button = fallback.empty() ? SDL_CONTROLLER_BUTTON_INVALID
                                          : SDL_GameControllerGetButtonFromString(fallback.c_str());
            }
            pad_keys_[a][k] = button;
        }
    }
    if (first || !options_.place_from_settings || settings_ == nullptr) {
        return;  // the window was opened as the settings say
    }
    // Compared with the window's real state, so a change of some other setting does not touch the
    // window.
    if (s.fullscreen != fullscreen()) {
        SDL_SetWindowFullscreen(window_, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Read after the fullscreen switch above, so that the comparison uses the size the window has
    // now.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!s.fullscreen && (w != s.window_width || h != s.window_height)) {
        SDL_SetWindowSize(window_, s.window_width, s.window_height);
    }
}

void WindowRun::remember_place() {
    if (!options_.place_from_settings || settings_ == nullptr || fullscreen() ||
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
        return;  // a fullscreen, maximised or minimised window keeps the windowed size it had
    }
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    settings_->note_window_place(w, h, x, y);
}

// In window units, which can be fewer than the pixels drawn: on a high-DPI display a 1280 x 720
// window may have a 2560 x 1440 drawable. Gives (0, 0) without a window.
glm::vec2 WindowRun::window_size() const {
    int w = 0;
    int h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    return glm::vec2{static_cast<float>(w), static_cast<float>(h)};
}

std::map<unsigned long long, int> WindowRun::covered_pixels() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return renderer_ ? renderer_->covered_pixels(engine_, glm::ivec2{w, h})
                     : std::map<unsigned long long, int>{};
}

// Reads the back buffer, so it has to run before SDL_GL_SwapWindow, after which that buffer's
// content is undefined.
bool WindowRun::write_screenshot(const std::string& path) {
    if (!write_png(path, capture_back_buffer(window_))) {
        fail("cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

void WindowRun::save_player_screenshot() {
    namespace fs = std::filesystem;
    const fs::path dir = options_.screenshot_dir.empty() ? fs::path(".") : fs::path(options_.screenshot_dir);
    std::error_code ec;
    // An error here is not acted on; if the folder is missing, writing the file fails and reports
    // it.
    fs::create_directories(dir, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    // The stamp is exact to the second, so further shots within one second get -1, -2 and so on up
    // to -99.
    for (int n = 0; n < 100; ++n) {
        const fs::path file =
            dir / (std::string("convoy-") + stamp + (n == 0 ? "" : "-" + std::to_string(n)) + ".png");
        // On an error exists() gives false, so the name is tried and the write decides. One
        // attempt is made, whether it succeeds or not.
        if (!fs::exists(file, ec)) {
            if (write_screenshot(file.string())) {
                engine_.log().write("screenshot saved: " + file.string());
            }
            return;
        }
    }
    fail("no free name for a screenshot in " + dir.string());
}

// Runs as the engine's render hook. The scene is drawn first, then the UI over it, then
// screenshots are taken, and the swap comes after them.
void WindowRun::render() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->draw(engine_, glm::ivec2{w, h}, engine_.time().real_time());

    // The focus follows what this frame shows, for the ring and for the next frame's keys.
    refresh_focus();
    const std::optional<ScreenRect> ring = focus_.visible ? focus_.focused_rect() : std::nullopt;
    ui_->draw(
        engine_, window_size(), glm::ivec2{w, h}, mouse_,
        [this](const UiButton& button) { return pointers_.holds(button); }, ring);

    // A quit can be requested during this frame's update, after frame() has set last_frame_, so
    // both are tested. Setting last_frame_ then ends the run after this frame.
    if ((last_frame_ || engine_.quit_requested()) && !options_.screenshot.empty()) {
        screenshot_failed_ = !write_screenshot(options_.screenshot);
        last_frame_ = true;
    }
    if (screenshot_wanted_) {
        // Cleared before saving, so one request leads to one attempt even when it fails.
        screenshot_wanted_ = false;
        save_player_screenshot();
    }
    SDL_GL_SwapWindow(window_);
    note_screen_start();
}

// Logs once per screen load how long it took until its first complete frame. load_seen_ marks the
// load being counted and loads_drawn_ the last one reported; they differ while a screen waits for
// its land.
void WindowRun::note_screen_start() {
    const ScreenLoadTiming& load = engine_.last_screen_load();
    if (load.count == loads_drawn_) {
        return;
    }
    if (load.count != load_seen_) {
        // A screen with land (the level screen) has started when its land is drawn.
        load_seen_ = load.count;
        frames_since_load_ = 0;
        awaiting_land_ = false;
        // Looks for a Terrain once per load, not in each frame.
        engine_.visit_all([this](SceneObject& o) {
            awaiting_land_ = awaiting_land_ || o.get_component<Terrain>() != nullptr;
        });
    }
    // Counts waiting frames too: land that first shows in the third frame is logged as "3 frames".
    ++frames_since_load_;
    if (awaiting_land_ && !renderer_->drew_land()) {
        return;
    }
    loads_drawn_ = load.count;
    wait_for_drawing();  // the frame is on screen only once the renderer is done with it
    const double seconds = std::chrono::duration<double>(Clock::now() - load.began).count();
    // Adding 0.5 rounds to the nearest millisecond: 0.0126 s gives 12.6 + 0.5 = 13.1, printed as
    // 13.
    auto ms = [](double s) { return std::to_string(static_cast<int>(s * 1000.0 + 0.5)); };
    engine_.log().write("window: screen " + std::to_string(load.screen) + " drawn" +
                        (awaiting_land_ ? " with its land " : " ") + ms(seconds) +
                        " ms after its load began (layout " + ms(load.build_seconds) + " ms, " +
                        std::to_string(frames_since_load_) +
                        (frames_since_load_ == 1 ? " frame)" : " frames)"));
}

// Runs one frame and returns false when the run is over. The caller then has to call pace() or
// next_step() before the next frame, or the step is not measured.
bool WindowRun::frame() {
    const Clock::time_point work_start = Clock::now();
    // The first frame has no earlier one to measure against, so it takes the engine's fixed step
    // unless the options set one.
    if (!started_) {
        started_ = true;
        previous_ = work_start;
        deadline_ = work_start;
        step_ = options_.fixed_step > 0.0 ? options_.fixed_step : engine_.fixed_step();
    }
    if (engine_.quit_requested()) {
        return false;
    }
    // Runs ahead of the event loop, so events it pushes into SDL's queue are handled in this same
    // frame.
    if (options_.before_frame) {
        options_.before_frame(*this);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
    // After the events and before the driving input, which is thus sampled with the current key
    // bindings and dead zone.
    apply_settings();
    stick_navigation();
    sample_driving();
    // Decided before the engine runs, because render() reads it to take the final screenshot. With
    // frames = 3 it turns true when two frames have run. A closing window still gets this one
    // frame.
    last_frame_ = closing_ || (options_.frames > 0 && frames_run_ + 1 >= options_.frames);
    engine_.run_frame(step_);
    ++frames_run_;
    // Measures the work of this frame alone; the wait in pace() falls outside it.
    if (renderer_->note_frame(std::chrono::duration<double>(Clock::now() - work_start).count())) {
        engine_.log().write("window: graphics quality low: the level's frames took " +
                            std::to_string(static_cast<int>(renderer_->slow_frame_seconds() * 1000.0)) +
                            " ms, more than 60 frames per second allow");
    }
    return !(last_frame_ || closing_) && !engine_.quit_requested();
}

// The deadline moves on by a fixed amount, so small oversleeps do not add up. At a cap of 60 it
// advances 16.7 ms, and a frame that took 10 ms waits for the other 6.7. A cap of 0 means no wait.
void WindowRun::pace() {
    const double cap = max_fps_ > 0 ? 1.0 / max_fps_ : 0.0;
    if (cap > 0.0) {
        deadline_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cap));
        const Clock::time_point now = Clock::now();
        if (deadline_ > now) {
            std::this_thread::sleep_until(deadline_);
        } else {
            deadline_ = now;  // running late: start pacing afresh instead of rushing
        }
    }
    // Called after the wait, so that the next step includes the time slept.
    next_step();
}

// Takes the time since the previous call as the next step: a stall of 0.25 s is run as 0.1 s, so
// the game slows down instead of leaping. A fixed step stays as it is.
void WindowRun::next_step() {
    const Clock::time_point now = Clock::now();
    if (options_.fixed_step <= 0.0) {
        step_ = std::clamp(std::chrono::duration<double>(now - previous_).count(), 0.0, kLongestStep);
    }
    previous_ = now;
}

int WindowRun::run() {
    while (frame()) {
        pace();
    }
    return status();
}

// Returns 1 when the window cannot be opened, else the run's status. Either way the window is
// closed by the time it returns.
int run_window(Engine& engine, const WindowOptions& options) {
    WindowRun run(engine, options);
    if (!run.open()) {
        return 1;
    }
    return run.run();
}

#ifdef __EMSCRIPTEN__

namespace {

// Lives on the heap because the function that starts the run returns to the browser while the run
// goes on.
struct BrowserRun {
    std::unique_ptr<WindowRun> run;
    std::function<void(int)> done;
};

BrowserRun* current_browser_run = nullptr;  // the page's one window run

void browser_frame(void* arg) {
    auto* browser = static_cast<BrowserRun*>(arg);
    if (browser->run->frame()) {
        browser->run->next_step();  // the browser paces the frames
        return;
    }
    // Cancelled before `browser` is deleted, so the loop cannot call back with a dangling pointer.
    // The status and the callback are taken out first for the same reason.
    emscripten_cancel_main_loop();
    const int status = browser->run->status();
    std::function<void(int)> done = std::move(browser->done);
    // Cleared before the delete, because convoy_ui_buttons() follows this pointer.
    current_browser_run = nullptr;
    delete browser;  // the window goes before the caller hears of the end
    done(status);
}

}  // namespace

void start_window_in_browser(Engine& engine, const WindowOptions& options,
                             std::function<void(int status)> done) {
    auto browser = std::make_unique<BrowserRun>(
        BrowserRun{std::make_unique<WindowRun>(engine, options), std::move(done)});
    if (!browser->run->open()) {
        // The run is destroyed before the callback, in the same order as at a normal end.
        browser->run.reset();
        browser->done(1);
        return;
    }
    // Frames from the browser's animation frame callback (0: the display's rate).
    current_browser_run = browser.release();
    // The last 0 makes this call return at once instead of never coming back. From here
    // browser_frame() owns the run and deletes it.
    emscripten_set_main_loop_arg(browser_frame, current_browser_run, 0, 0);
}

}  // namespace convoy

// The page asks which buttons are where (its tests tap them): see visible_buttons_json().
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* convoy_ui_buttons() {
    // Static, so that the pointer handed to the page outlives the call.
    static std::string json;
    json = convoy::current_browser_run != nullptr ? convoy::current_browser_run->run->visible_buttons_json()
                                                  : "[]";
    return json.c_str();
}

namespace convoy {
#endif

}  // namespace convoy
