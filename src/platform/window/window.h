#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/graphics_quality.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

class Engine;

// What a finger on a touch screen does (SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP).
enum class FingerAction { kDown, kMotion, kUp };

// What a run's scripted hook (tests, replays) can do between frames.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    // Frames run so far in this window run (0 before the first).
    [[nodiscard]] virtual std::uint64_t frames_run() const = 0;
    // The window's size in window pixels (UI coordinates).
    [[nodiscard]] virtual glm::vec2 window_size() const = 0;
    // Queues an SDL left mouse button event at `point` (window pixels), handled before the
    // next frame exactly as a real click would be.
    virtual void push_mouse_button(bool down, glm::vec2 point) = 0;
    // Queues the left mouse button event that SDL makes from a touch (its mouse id is
    // SDL_TOUCH_MOUSEID) at `point`; the window ignores it, as the finger's own events count.
    virtual void push_touch_mouse_button(bool down, glm::vec2 point) = 0;
    // Queues an SDL touch event of finger `finger` of a touch screen at `point` (window
    // pixels), handled before the next frame exactly as a real touch would be.
    virtual void push_finger(FingerAction action, std::int64_t finger, glm::vec2 point) = 0;
    // Queues the SDL window event of the window losing the keyboard focus.
    virtual void push_focus_lost() = 0;
    // Queues the SDL window event of the window getting the keyboard focus back.
    virtual void push_focus_gained() = 0;
    // Queues an SDL key press of Escape (the back key) for the next frame.
    virtual void push_escape() = 0;
    // Queues the SDL press of a gamepad's Back button (the back key) for the next frame.
    virtual void push_gamepad_back() = 0;
    // Queues an SDL key press of F10 (the ad debugger's key) for the next frame.
    virtual void push_debugger_key() = 0;
    // The object-id pass of the scene as it stands (SceneRenderer::covered_pixels at the
    // window's drawable size): the pixels each drawn object covers, by SceneObject::id().
    [[nodiscard]] virtual std::map<unsigned long long, int> covered_pixels() = 0;
    // Queues an SDL key event of the key named `name` (SDL's scancode names: "W", "F11",
    // "Return"), down or up, with Alt held when `alt`; false for a name SDL does not know.
    virtual bool push_key(const std::string& name, bool down, bool alt = false) = 0;
    // Whether the window is fullscreen now.
    [[nodiscard]] virtual bool fullscreen() const = 0;
    // Where the first active object named `name` with a UiRect is drawn; nullopt when none.
    [[nodiscard]] virtual std::optional<ScreenRect> ui_rect_of(const std::string& name) const = 0;
    // The name of the button the keyboard and pad focus is on (as of the last frame's
    // events); empty when no button can take it.
    [[nodiscard]] virtual std::string focused_button() const = 0;
    // Whether the focus ring is shown.
    [[nodiscard]] virtual bool focus_ring_shown() const = 0;
    // Attaches one virtual game controller (SDL's virtual joystick), which the window opens
    // as it would a real pad; false, with the reason logged, when SDL cannot make one.
    virtual bool attach_virtual_pad() = 0;
    // Holds (or lets go of) the virtual pad's button named as SDL names them ("a", "dpup",
    // "start"); SDL reports the change at the next frame's events. False for an unknown name
    // or without a virtual pad.
    virtual bool set_virtual_pad_button(const std::string& name, bool down) = 0;
    // Sets the virtual pad's axis named as SDL names them ("leftx", "lefty",
    // "triggerright") to `value`, -1..1 (triggers 0..1).
    virtual bool set_virtual_pad_axis(const std::string& name, float value) = 0;
};

struct WindowOptions {
    std::string title = "Convoy";
    // The window's class (X11's WM_CLASS, Wayland's app id) unless the environment sets one
    // (window_class.h); empty: SDL's default, the executable's name.
    std::string window_class = "convoy";
    // Initial size of the window in window pixels; the window can be resized. With
    // `place_from_settings` the player's settings (SettingsStore, when the engine has one)
    // give the size, the place and fullscreen instead, and the window remembers them there
    // as the player changes them.
    int width = 1280;
    int height = 720;
    bool place_from_settings = false;
    // Ends the run after this many frames; 0 runs until the window is closed or the engine
    // asks to quit.
    std::uint64_t frames = 0;
    // When set, the last frame is written there as a PNG.
    std::string screenshot;
    // Frame rate cap (frames per second) on top of vsync; 0 for no cap. With a SettingsStore
    // the player's vsync and frame cap apply instead (except with `fixed_step`).
    int max_fps = 60;
    bool vsync = true;
    // Where F12 saves its screenshots (convoy-<date>-<time>.png, never over an older one).
    std::string screenshot_dir;
    // When above 0 every frame runs this step of game time instead of the steady clock's, so
    // that frame N is the same moment of the game on any machine (screenshots, tests).
    double fixed_step = 0.0;
    // Asks for a multisampled (smooth-edged) frame buffer; a software renderer draws much
    // faster without one.
    bool multisample = true;
    // How richly the 3D scene is drawn; auto drops to low when a level's frames are too slow
    // for 60 fps (logged once).
    QualityChoice quality = QualityChoice::kAuto;
    // With a SettingsStore, the player's quality applies instead of `quality` (and follows
    // the settings screen at once).
    bool quality_from_settings = false;
    // Plays the engine's audio through SDL_mixer (SdlAudioBackend) for the run.
    bool sound = true;
    // Called before each frame's events are read (tests and scripted runs).
    std::function<void(WindowControl&)> before_frame;
};

// Runs `engine` in a window until the window is closed, Engine::quit_requested(), or
// `options.frames` frames have run. Each frame reads the SDL events: the keys bound to the
// back key (Escape by default) are the back key, a gamepad's Back too (neither reaches the
// game under a full-screen ad); F11 and Alt+Enter switch fullscreen; F12 saves a
// screenshot; every key press is also passed on by name (Input::named_keys_down); losing
// the focus silences the audio until the focus comes back and passes the loss on
// (Input::focus_lost). The mouse's left button and each finger on a touch screen are
// pointers that press and hold UI buttons, several at once (pointer_tracker.h), except
// while a simulated full-screen ad is shown, when a press reaches only the ad's close mark
// (ad_card.h) and closes the ad through its SDK. A pointer lets go of its button on its up,
// and every pointer does when the window loses the focus (the up may then never come). The
// driving keys and gamepad fill the DrivingInput service. It then runs Engine::run_frame
// with the steady clock's step (at most 0.1 s, so a stall does not leap the game ahead;
// `fixed_step` when set) and draws the 3D scene, the UI and the ads that the simulated
// networks show (banners, full-screen ads). Returns 0 after a normal end, 1 when the window
// or its OpenGL 3.3 context cannot be made or the screenshot cannot be written (each logged
// in the engine's log with the reason).
//
// While buttons can be pressed, a focus moves over them (focus_navigator.h): arrows, Tab
// and Shift+Tab, a pad's D-pad and left stick move it; Enter, space, a pad's A and Start
// press the focused button (Start is the back key, and so pauses a level, when no button
// can take the focus); left and right step a focused slider or choice. Its ring shows from
// the first key or pad navigation until a click or a touch. Pad buttons are bound to the
// actions like keys (the settings' "pad"); B is the back key by default.
int run_window(Engine& engine, const WindowOptions& options);

#ifdef __EMSCRIPTEN__
// The browser's run_window: opens the window (the page's canvas) and returns at once; the
// browser's frame callback then runs one frame at a time, with the steady clock's step, and
// after the last one the window is closed and `done` is called with run_window's status.
// `engine` and `options` must live until then.
void start_window_in_browser(Engine& engine, const WindowOptions& options,
                             std::function<void(int status)> done);
#endif

}  // namespace convoy
