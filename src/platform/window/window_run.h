#pragma once

// The window's run, shared by its files: window.cpp opens the window and runs the frame
// loop, window_events.cpp turns SDL's events into the engine's input, window_control.cpp
// queues the scripted events of WindowControl. Private to window/ (it names SDL's types).

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <SDL.h>

#include "platform/engine/display_area.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_layout.h"
#include "platform/render/ui_renderer.h"
#include "platform/storage/settings.h"
#include "platform/window/driving_controls.h"
#include "platform/window/focus_navigator.h"
#include "platform/window/pointer_tracker.h"
#include "platform/window/window.h"

namespace convoy {

class SettingsStore;
class UiButton;

// Owns the SDL subsystems, the window, its OpenGL context, the renderers (Dear ImGui with
// the UI's) and the gamepads for one run; everything is released in reverse order by the
// destructor.
class WindowRun final : public WindowControl {
public:
    WindowRun(Engine& engine, const WindowOptions& options)
        : engine_(engine),
          options_(options),
          pointers_([this](UiButton& b, bool press) { run_handlers(b, press); }) {}
    ~WindowRun() override;
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    bool open();
    // Runs frames until the window is closed, the engine asks to quit or the frame count is
    // reached, paced by the frame cap; returns status().
    int run();
    // One frame: the hook, the events, the engine's frame and its drawing. False once the run
    // is over (the frame that ended it has run).
    bool frame();
    // Waits for the frame cap, then takes the next frame's step.
    void pace();
    // Takes the next frame's step from the time since the last (pace() without the wait,
    // for a caller that paces frames itself, such as a browser's frame callback).
    void next_step();
#ifdef __EMSCRIPTEN__
    // The buttons a tap would reach at their drawn centres, as JSON:
    // [{"name": ..., "x": ..., "y": ..., "w": ..., "h": ...}] in window (CSS) pixels.
    [[nodiscard]] std::string visible_buttons_json() const;
#endif
    // 0 after a normal end, 1 when the screenshot could not be written.
    [[nodiscard]] int status() const {
        return screenshot_failed_ ? 1 : 0;
    }

    // WindowControl (window_control.cpp but the queries).
    [[nodiscard]] std::uint64_t frames_run() const override {
        return frames_run_;
    }
    [[nodiscard]] glm::vec2 window_size() const override;
    void push_mouse_button(bool down, glm::vec2 point) override;
    void push_touch_mouse_button(bool down, glm::vec2 point) override;
    void push_finger(FingerAction action, std::int64_t finger, glm::vec2 point) override;
    void push_focus_lost() override;
    void push_focus_gained() override;
    void push_escape() override;
    void push_gamepad_back() override;
    void push_debugger_key() override;
    [[nodiscard]] std::map<unsigned long long, int> covered_pixels() override;
    bool push_key(const std::string& name, bool down, bool alt) override;
    [[nodiscard]] bool fullscreen() const override {
        return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    [[nodiscard]] std::optional<ScreenRect> ui_rect_of(const std::string& name) const override {
        return convoy::ui_rect_of(engine_, name, window_size());
    }
    [[nodiscard]] std::string focused_button() const override;
    [[nodiscard]] bool focus_ring_shown() const override {
        return focus_.visible && focus_.focused() != nullptr;
    }
    bool attach_virtual_pad() override;
    bool set_virtual_pad_button(const std::string& name, bool down) override;
    bool set_virtual_pad_axis(const std::string& name, float value) override;

private:
    void fail(const std::string& what) {
        engine_.log().write("window: " + what);
    }

    // Scripted events (window_control.cpp).
    // Queues an SDL key press, handled before the next frame as a real one.
    void push_key(SDL_Scancode scancode, SDL_Keycode sym);
    // Queues an SDL window event of this window.
    void push_window_event(SDL_WindowEventID event);

    // Input (window_events.cpp).
    void handle(const SDL_Event& event);
    void pointer_down(PointerId id, glm::vec2 point);
    void back_key();
    void touch(Uint32 type, const SDL_TouchFingerEvent& finger);
    void run_handlers(UiButton& button, bool press);
    void key_down(const SDL_KeyboardEvent& key);
    void sample_driving();
    [[nodiscard]] bool bound(KeyAction action, SDL_Scancode code) const;
    [[nodiscard]] bool pad_bound(KeyAction action, SDL_GameControllerButton button) const;
    void pad_button(const SDL_ControllerButtonEvent& event);

    // Keyboard and pad focus (window_events.cpp).
    // The buttons that can be pressed now become the focus's targets.
    void refresh_focus();
    // Whether keys and the pad navigate now: some button can take the focus and no
    // component claims the keys.
    [[nodiscard]] bool navigating() const;
    // Moves the focus, or steps the focused slider with left and right.
    void navigate(FocusMove move);
    // A key or pad button (`source`) goes down on the focused button, or lets go of it.
    void press_focused(std::int64_t source);
    void release_focused(std::int64_t source);
    // The left stick as one step per push, repeating while it is held.
    void stick_navigation();

    // The window and its frames (window.cpp).
    void render();
    // Logs how long the screen loaded in this frame took to its first drawn frame.
    void note_screen_start();
    bool write_screenshot(const std::string& path);
    void save_player_screenshot();
    // Applies the player's settings when they changed (and once at the start).
    void apply_settings();
    void remember_place();
    // Fills the DisplayArea service with the usable bounds of the window's display.
    void measure_display();

    Engine& engine_;
    const WindowOptions& options_;
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    DrivingInput* driving_ = nullptr;
    DisplayArea* display_ = nullptr;
    SettingsStore* settings_ = nullptr;
    std::uint64_t applied_revision_ = 0;
    // The keys of each action, from the settings' names (SDL_SCANCODE_UNKNOWN: unbound).
    std::array<std::array<SDL_Scancode, kKeysPerAction>, kKeyActionCount> keys_{};
    // The pad buttons of each action (SDL_CONTROLLER_BUTTON_INVALID: unbound).
    std::array<std::array<SDL_GameControllerButton, kKeysPerAction>, kKeyActionCount> pad_keys_{};
    std::set<SDL_Scancode> held_;  // keys held now, from the key events
    float dead_zone_ = kStickDeadZone;
    QualityChoice quality_ = QualityChoice::kAuto;  // what the renderer was made with
    int max_fps_ = 60;
    bool screenshot_wanted_ = false;

    std::uint64_t frames_run_ = 0;
    // The frame loop's clock: the step of the next frame and where the frame cap paces it.
    bool started_ = false;
    std::chrono::steady_clock::time_point previous_;
    std::chrono::steady_clock::time_point deadline_;
    double step_ = 0.0;
    // The start of the last screen loaded: its first frame (with its land, if it has any).
    std::uint64_t loads_drawn_ = 0;  // loads whose start has been logged
    std::uint64_t load_seen_ = 0;
    int frames_since_load_ = 0;
    bool awaiting_land_ = false;
    bool closing_ = false;
    bool last_frame_ = false;
    bool screenshot_failed_ = false;
    PointerTracker pointers_;
    glm::vec2 mouse_{-1.0F};  // where the mouse is, for hovering (touches do not hover)
    FocusNavigator focus_;
    std::uint64_t focus_loads_seen_ = 0;  // screen loads the focus has seen
    // The left stick's navigation: the direction held and the time until it steps again.
    std::optional<FocusMove> stick_held_;
    double stick_wait_ = 0.0;
    // The virtual pad a scripted run attached (SDL_Joystick), and SDL's index of it.
    SDL_Joystick* virtual_pad_ = nullptr;
};

}  // namespace convoy
