#include <algorithm>
#include <exception>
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

}  // namespace

bool WindowRun::bound(KeyAction action, SDL_Scancode code) const {
    const auto& keys = keys_[static_cast<std::size_t>(action)];
    return code != SDL_SCANCODE_UNKNOWN && std::find(keys.begin(), keys.end(), code) != keys.end();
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
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                engine_.audio().set_foreground(true);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_MOVED) {
                remember_place();
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                key_down(event.key);
            }
            break;
        case SDL_KEYUP:
            held_.erase(event.key.keysym.scancode);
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
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                back_key();
            } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                engine_.input().queue_key_down(Key::kEnter);
            } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_Y) {
                engine_.input().queue_key_down(Key::kRecover);
            }
            break;
        default:
            break;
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
    if (const char* name = SDL_GetScancodeName(code); name != nullptr && *name != '\0') {
        input.queue_named_key(name);
    }
    if (bound(KeyAction::kBack, code) || key.keysym.sym == SDLK_AC_BACK) {
        back_key();
    }
    if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
        input.queue_key_down(Key::kEnter);
    }
    if (code == SDL_SCANCODE_SPACE) {
        input.queue_key_down(Key::kSpace);
    }
    if (code == SDL_SCANCODE_F10) {
        input.queue_key_down(Key::kDebugPanel);
    }
    if (code == SDL_SCANCODE_R) {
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
        g.handbrake = g.handbrake || held(SDL_CONTROLLER_BUTTON_A);
        g.horn = g.horn || held(SDL_CONTROLLER_BUTTON_X);
        g.camera = g.camera || held(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        g.view = g.view || held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    *driving_ = combine_driving_input(k, g, *driving_, engine_.time().frame() + 1);
}

}  // namespace convoy
