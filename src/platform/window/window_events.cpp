#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/engine.h"
#include "platform/render/ad_card.h"
#include "platform/render/ad_painter.h"
#include "platform/render/ui_layout.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_button.h"
#include "platform/window/driving_controls.h"
#include "platform/window/focus_navigator.h"
#include "platform/window/window_run.h"

namespace convoy {

namespace {

// Where `button` is drawn among `elements`; empty when it is not there.
ScreenRect drawn_rect(const std::vector<UiElement>& elements, const UiButton* button) {
    const auto it = std::find_if(elements.begin(), elements.end(), [button](const UiElement& e) {
        return button != nullptr && e.button.get() == button;
    });
    return it == elements.end() ? ScreenRect{} : it->rect;
}

// The pointer that a key or pad button pressing the focused button is, beside the mouse and
// the fingers: `source` tells the keyboard's Enter and space from a pad's A and Start.
PointerId focus_pointer(std::int64_t source) {
    return PointerId{false, -1, source};
}
constexpr std::int64_t kKeyboardPress = 1;
constexpr std::int64_t kPadPress = 2;
constexpr std::int64_t kPadStartPress = 3;

// The left stick counts as pushed beyond this travel, and repeats its step after the first
// wait, then at every second one (seconds), for as long as it is held.
constexpr float kStickPush = 0.5F;
constexpr double kStickFirstRepeat = 0.45;
constexpr double kStickRepeat = 0.15;

std::optional<FocusMove> arrow_move(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_UP:
            return FocusMove::kUp;
        case SDL_SCANCODE_DOWN:
            return FocusMove::kDown;
        case SDL_SCANCODE_LEFT:
            return FocusMove::kLeft;
        case SDL_SCANCODE_RIGHT:
            return FocusMove::kRight;
        default:
            return std::nullopt;
    }
}

std::optional<FocusMove> dpad_move(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return FocusMove::kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return FocusMove::kDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return FocusMove::kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return FocusMove::kRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool WindowRun::bound(KeyAction action, SDL_Scancode code) const {
    const auto& keys = keys_[static_cast<std::size_t>(action)];
    return code != SDL_SCANCODE_UNKNOWN && std::find(keys.begin(), keys.end(), code) != keys.end();
}

bool WindowRun::pad_bound(KeyAction action, SDL_GameControllerButton button) const {
    const auto& buttons = pad_keys_[static_cast<std::size_t>(action)];
    return button != SDL_CONTROLLER_BUTTON_INVALID &&
           std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

void WindowRun::refresh_focus() {
    std::vector<FocusTarget> targets;
    // A screen loaded in this frame has not started yet (its buttons may not show what they
    // will), and under a full-screen ad no button can be pressed: no button takes the focus.
    const std::uint64_t loads = engine_.last_screen_load().count;
    const bool just_loaded = loads != focus_loads_seen_;
    focus_loads_seen_ = loads;
    if (!just_loaded && visible_overlays(engine_.services()).empty()) {
        targets = focus_targets(collect_ui_elements(engine_, window_size()));
    }
    focus_.update(std::move(targets));
}

bool WindowRun::navigating() const {
    return focus_.active() && !engine_.input().keys_claimed();
}

std::string WindowRun::focused_button() const {
    const UiButton* button = focus_.focused();
    return button != nullptr ? button->object().name() : std::string();
}

void WindowRun::navigate(FocusMove move) {
    focus_.visible = true;
    UiButton* focused = focus_.focused();
    if (focused != nullptr && focused->on_step && (move == FocusMove::kLeft || move == FocusMove::kRight)) {
        const std::string name = focused->object().name();
        const std::function<void(int)> step = focused->on_step;  // the step may rebuild the button
        try {
            step(move == FocusMove::kLeft ? -1 : 1);
        } catch (const std::exception& ex) {
            fail("a step of button \"" + name + "\" failed: " + ex.what());
        } catch (...) {
            fail("a step of button \"" + name + "\" failed");
        }
        return;
    }
    focus_.move(move);
}

void WindowRun::press_focused(std::int64_t source) {
    focus_.visible = true;
    UiButton* button = focus_.focused();
    const std::optional<ScreenRect> rect = focus_.focused_rect();
    if (button == nullptr || !rect) {
        return;
    }
    Ref<SceneObject> after = button->focus_after_press;
    Ref<UiButton> pressed(button);
    // Pressed as a pointer holds it, so that the button is drawn held until the key goes up
    // and its release handlers run then, as a tap's do.
    pointers_.down(focus_pointer(source), button,
                   drawn_rect(collect_ui_elements(engine_, window_size()), button),
                   (rect->min + rect->max) * 0.5F);
    if (SceneObject* next = after.get(); next != nullptr && pressed) {
        focus_.focus(next->get_component<UiButton>());
    }
}

void WindowRun::release_focused(std::int64_t source) {
    pointers_.up(focus_pointer(source));
}

void WindowRun::stick_navigation() {
    if (!navigating()) {
        stick_held_.reset();
        return;
    }
    glm::vec2 stick{0.0F};
    for (auto& [id, pad] : pads_) {
        stick.x += static_cast<float>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0F;
        stick.y += static_cast<float>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0F;
    }
    std::optional<FocusMove> push;
    if (std::max(std::abs(stick.x), std::abs(stick.y)) > kStickPush) {
        push = std::abs(stick.x) >= std::abs(stick.y)
                   ? (stick.x < 0.0F ? FocusMove::kLeft : FocusMove::kRight)
                   : (stick.y < 0.0F ? FocusMove::kUp : FocusMove::kDown);
    }
    if (!push) {
        stick_held_.reset();
        return;
    }
    if (push != stick_held_) {
        stick_held_ = push;
        stick_wait_ = kStickFirstRepeat;
        navigate(*push);
        return;
    }
    stick_wait_ -= step_;
    if (stick_wait_ <= 0.0) {
        stick_wait_ = kStickRepeat;
        navigate(*push);
    }
}

void WindowRun::back_key() {
    // A full-screen ad covers the game: the back key no more reaches it than a press does.
    if (visible_overlays(engine_.services()).empty()) {
        engine_.input().queue_key_down(Key::kBack);
    }
}

// Handlers are the game's code; one that throws must not take the window down.
void WindowRun::run_handlers(UiButton& button, bool press) {
    const std::string name = button.object().name();
#ifdef __EMSCRIPTEN__
    if (press) {
        // The page's console hears of every press, for the browser tests and for anyone
        // looking at the page's developer tools.
        EM_ASM({ console.info('ui: pressed ' + UTF8ToString($0)); }, name.c_str());
    }
#endif
    try {
        press ? button.press() : button.release();
    } catch (const std::exception& ex) {
        fail("a handler of button \"" + name + "\" failed: " + ex.what());
    } catch (...) {
        fail("a handler of button \"" + name + "\" failed");
    }
}

#ifdef __EMSCRIPTEN__
std::string WindowRun::visible_buttons_json() const {
    if (!visible_overlays(engine_.services()).empty()) {
        return "[]";  // a full-screen ad: a tap reaches only its close mark
    }
    const std::vector<UiElement> elements = collect_ui_elements(engine_, window_size());
    std::string json = "[";
    for (const UiElement& element : elements) {
        UiButton* button = element.button.get();
        const glm::vec2 centre = (element.rect.min + element.rect.max) * 0.5F;
        if (button == nullptr || button_at(elements, centre) != button) {
            continue;  // covered where a player would tap it
        }
        std::string name;
        for (const char c : button->object().name()) {
            if (c == '"' || c == '\\') {
                name += '\\';
            }
            if (static_cast<unsigned char>(c) >= 0x20) {
                name += c;
            }
        }
        const glm::vec2 size = element.rect.size();
        json += (json.size() > 1 ? "," : "") + std::string("{\"name\":\"") + name +
                "\",\"x\":" + std::to_string(element.rect.min.x) +
                ",\"y\":" + std::to_string(element.rect.min.y) + ",\"w\":" + std::to_string(size.x) +
                ",\"h\":" + std::to_string(size.y) + "}";
    }
    return json + "]";
}
#endif

void WindowRun::pointer_down(PointerId id, glm::vec2 point) {
    focus_.visible = false;  // a click or a touch: the ring goes until the keys navigate again
    // A full-screen ad covers the game: a press reaches no button under it, only the ad's
    // close mark. Its close callbacks run at the next frame's queue step.
    const std::vector<AdOverlay> overlays = visible_overlays(engine_.services());
    if (!overlays.empty()) {
        pointers_.up(id);  // a pointer whose up was lost holds nothing any more
        if (ad_close_mark(window_size()).contains(point)) {
            close_overlay(engine_.services(), top_overlay(overlays));
        }
        return;
    }
    const std::vector<UiElement> elements = collect_ui_elements(engine_, window_size());
    UiButton* button = button_at(elements, point);
    pointers_.down(id, button, drawn_rect(elements, button), point);
}

void WindowRun::touch(Uint32 type, const SDL_TouchFingerEvent& finger) {
    // A finger's place comes as fractions of the window; the UI works in window pixels.
    const glm::vec2 point = glm::vec2{finger.x, finger.y} * window_size();
    const PointerId id = PointerId::touch(finger.touchId, finger.fingerId);
    if (type == SDL_FINGERDOWN) {
        pointer_down(id, point);
    } else if (type == SDL_FINGERMOTION) {
        pointers_.move(id, point);
    } else {
        // SDL ends a cancelled touch with an up as well.
        pointers_.up(id);
    }
}

void WindowRun::handle(const SDL_Event& event) {
    if (ui_) {
        ui_->process_event(event);
    }
    switch (event.type) {
        case SDL_QUIT:
            closing_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                closing_ = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Another client may take the pointer (a task switcher's grab): the up then
                // goes to it and never reaches this window, so nothing may stay held; nor
                // any key, whose up goes elsewhere too.
                pointers_.release_all();
                held_.clear();
                engine_.audio().set_foreground(false);
                engine_.input().queue_focus_lost();
                engine_.input().set_focused(false);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                engine_.audio().set_foreground(true);
                engine_.input().set_focused(true);
            } else if (event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                       event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                engine_.input().set_visible(false);
            } else if (event.window.event == SDL_WINDOWEVENT_SHOWN ||
                       event.window.event == SDL_WINDOWEVENT_RESTORED ||
                       event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                engine_.input().set_visible(true);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_MOVED) {
                remember_place();
                measure_display();  // it may have moved to another display
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                key_down(event.key);
            } else if (navigating()) {
                // A held arrow or Tab goes on moving the focus at the keyboard's own rate.
                const SDL_Scancode code = event.key.keysym.scancode;
                if (const std::optional<FocusMove> move = arrow_move(code)) {
                    navigate(*move);
                } else if (code == SDL_SCANCODE_TAB) {
                    navigate((event.key.keysym.mod & KMOD_SHIFT) != 0 ? FocusMove::kPrevious
                                                                      : FocusMove::kNext);
                }
            }
            break;
        case SDL_KEYUP:
            held_.erase(event.key.keysym.scancode);
            if (event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER ||
                event.key.keysym.scancode == SDL_SCANCODE_SPACE) {
                release_focused(kKeyboardPress);
            }
            break;
        // SDL also makes mouse events from the first finger on a touch screen; the finger's
        // own events count, so those are left out (or the finger would press twice).
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                mouse_ = glm::vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
                pointers_.move(PointerId::the_mouse(), mouse_);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                mouse_ = glm::vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    pointer_down(PointerId::the_mouse(), mouse_);
                } else {
                    pointers_.up(PointerId::the_mouse());
                }
            }
            break;
        // Likewise touches that SDL makes from the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                touch(event.type, event.tfinger);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(event.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad_button(event.cbutton);
            break;
        default:
            break;
    }
}

void WindowRun::pad_button(const SDL_ControllerButtonEvent& event) {
    const auto button = static_cast<SDL_GameControllerButton>(event.button);
    if (event.type == SDL_CONTROLLERBUTTONUP) {
        if (button == SDL_CONTROLLER_BUTTON_A) {
            release_focused(kPadPress);
        } else if (button == SDL_CONTROLLER_BUTTON_START) {
            release_focused(kPadStartPress);
        }
        return;
    }
    Input& input = engine_.input();
    if (pad_bound(KeyAction::kRecover, button) && !input.keys_claimed()) {
        input.queue_key_down(Key::kRecover);
    }
    if (pad_bound(KeyAction::kBack, button)) {
        back_key();
    } else if (navigating()) {
        // The D-pad, A and Start work the focus and are used up: a settings slot that A
        // opens must not bind A.
        if (const std::optional<FocusMove> move = dpad_move(event.button)) {
            navigate(*move);
            return;
        }
        if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_START) {
            press_focused(button == SDL_CONTROLLER_BUTTON_A ? kPadPress : kPadStartPress);
            return;
        }
    } else if (button == SDL_CONTROLLER_BUTTON_START && !input.keys_claimed()) {
        // Nothing to focus (a level being driven): Start pauses, as the back key does.
        back_key();
    }
    if (const char* name = SDL_GameControllerGetStringForButton(button); name != nullptr && *name != '\0') {
        input.queue_named_pad_button(name);
    }
}

void WindowRun::key_down(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    held_.insert(code);
    Input& input = engine_.input();
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
        if (settings_ != nullptr && options_.place_from_settings) {
            settings_->change([](GameSettings& s) { s.fullscreen = !s.fullscreen; });
        } else {
            SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        screenshot_wanted_ = true;
        return;
    }
    if (bound(KeyAction::kBack, code) || key.keysym.sym == SDLK_AC_BACK) {
        back_key();
    }
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (navigating() && !bound(KeyAction::kBack, code)) {
        if (enter || code == SDL_SCANCODE_SPACE) {
            // The key presses the focused button and is used up: a settings slot it opens
            // must not bind it.
            press_focused(kKeyboardPress);
            return;
        }
        if (const std::optional<FocusMove> move = arrow_move(code)) {
            navigate(*move);
        } else if (code == SDL_SCANCODE_TAB) {
            const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0 || held_.count(SDL_SCANCODE_LSHIFT) != 0 ||
                               held_.count(SDL_SCANCODE_RSHIFT) != 0;
            navigate(shift ? FocusMove::kPrevious : FocusMove::kNext);
        }
    }
    if (const char* name = SDL_GetScancodeName(code); name != nullptr && *name != '\0') {
        input.queue_named_key(name);
    }
    if (enter) {
        input.queue_key_down(Key::kEnter);
    }
    if (code == SDL_SCANCODE_SPACE) {
        input.queue_key_down(Key::kSpace);
    }
    if (code == SDL_SCANCODE_F10) {
        input.queue_key_down(Key::kDebugPanel);
    }
    if (bound(KeyAction::kRecover, code)) {
        input.queue_key_down(Key::kRecover);
    }
}

void WindowRun::sample_driving() {
    auto held = [this](KeyAction action) {
        return std::any_of(held_.begin(), held_.end(), [&](SDL_Scancode c) { return bound(action, c); });
    };
    KeyboardDriving k;
    k.throttle = held(KeyAction::kThrottle);
    k.brake = held(KeyAction::kBrake);
    k.left = held(KeyAction::kSteerLeft);
    k.right = held(KeyAction::kSteerRight);
    k.handbrake = held(KeyAction::kHandbrake);
    k.horn = held(KeyAction::kHorn);
    k.camera = held(KeyAction::kLookBack);
    k.view = held(KeyAction::kView);
    GamepadDriving g;
    g.dead_zone = dead_zone_;
    for (auto& [id, pad] : pads_) {
        auto axis = [pad = pad](SDL_GameControllerAxis a) {
            return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0F;
        };
        auto held = [pad = pad](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        // Several pads add up, as the keyboard and a pad do.
        g.steer_axis += axis(SDL_CONTROLLER_AXIS_LEFTX);
        g.throttle_axis += axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        g.brake_axis += axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        // The pad's buttons as the player bound them (the settings' "pad").
        auto held_action = [this, &held](KeyAction action) {
            const auto& buttons = pad_keys_[static_cast<std::size_t>(action)];
            return std::any_of(buttons.begin(), buttons.end(), [&held](SDL_GameControllerButton b) {
                return b != SDL_CONTROLLER_BUTTON_INVALID && held(b);
            });
        };
        k.throttle = k.throttle || held_action(KeyAction::kThrottle);
        k.brake = k.brake || held_action(KeyAction::kBrake);
        k.left = k.left || held_action(KeyAction::kSteerLeft);
        k.right = k.right || held_action(KeyAction::kSteerRight);
        g.handbrake = g.handbrake || held_action(KeyAction::kHandbrake);
        g.horn = g.horn || held_action(KeyAction::kHorn);
        g.camera = g.camera || held_action(KeyAction::kLookBack);
        g.view = g.view || held_action(KeyAction::kView);
    }
    *driving_ = combine_driving_input(k, g, *driving_, engine_.time().frame() + 1);
}

}  // namespace convoy
