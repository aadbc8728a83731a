/*
 * Feeds scripted input to the window by filling in SDL events by hand and putting them on SDL's
 * queue, from where they take the same path as real ones. The mouse, touch, key and focus events
 * are stamped with the id of `window_`. The virtual pad works differently: its setters change the
 * state of a joystick held in `virtual_pad_`, and SDL makes the events from that. Those setters
 * return false until attach_virtual_pad() has succeeded.
 */
#include <algorithm>
#include <string>

#include <SDL.h>

#include "platform/window/window_run.h"

namespace convoy {

namespace {

// A left button event at `point` from mouse `which` (a real mouse or SDL_TOUCH_MOUSEID).
SDL_Event mouse_button_event(Uint32 window_id, Uint32 which, bool down, glm::vec2 point) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // SDL's mouse coordinates are whole pixels, so the fraction is cut off: 100.7 becomes 100.
    e.button.x = static_cast<Sint32>(point.x);
    e.button.y = static_cast<Sint32>(point.y);
    return e;
}

}  // namespace

void WindowRun::push_mouse_button(bool down, glm::vec2 point) {
    SDL_Event e = mouse_button_event(SDL_GetWindowID(window_), 0, down, point);
    SDL_PushEvent(&e);
}

void WindowRun::push_touch_mouse_button(bool down, glm::vec2 point) {
    SDL_Event e = mouse_button_event(SDL_GetWindowID(window_), SDL_TOUCH_MOUSEID, down, point);
    SDL_PushEvent(&e);
}

void WindowRun::push_finger(FingerAction action, std::int64_t finger, glm::vec2 point) {
    // Every scripted finger shares this touch device, so only `finger` tells them apart; a
    // finger's down, motion and up must use the same number.
    constexpr SDL_TouchID kScriptedTouchScreen = 1;
    const glm::vec2 size = window_size();
    SDL_Event e{};
    switch (action) {
        case FingerAction::kDown:
            e.type = SDL_FINGERDOWN;
            break;
        case FingerAction::kMotion:
            e.type = SDL_FINGERMOTION;
            break;
        case FingerAction::kUp:
            e.type = SDL_FINGERUP;
            break;
    }
    e.tfinger.touchId = kScriptedTouchScreen;
    e.tfinger.fingerId = finger;
    // SDL gives touch positions as a fraction of the window, so x = 320 in a window 1280 wide
    // becomes 0.25. A window without width or height gives 0 instead of a division by zero.
    e.tfinger.x = size.x > 0.0F ? point.x / size.x : 0.0F;
    e.tfinger.y = size.y > 0.0F ? point.y / size.y : 0.0F;
    e.tfinger.pressure = action == FingerAction::kUp ? 0.0F : 1.0F;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
}

// Only the event is queued; the focus that the desktop gives the window does not change.
void WindowRun::push_window_event(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = static_cast<Uint8>(event);
    SDL_PushEvent(&e);
}

void WindowRun::push_focus_lost() {
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
}

void WindowRun::push_focus_gained() {
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
}

bool WindowRun::push_key(const std::string& name, bool down, bool alt) {
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
        return false;
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // The scancode is the key's place and the keycode follows the current layout, so "W" on a
    // French layout carries the keycode of Z.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    // Alt is only a modifier flag on this one event; no press of the Alt key itself is queued.
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
    return true;
}

// Queues a press without a release or modifiers. The caller gives the keycode, so the keyboard
// layout plays no part.
void WindowRun::push_key(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

void WindowRun::push_escape() {
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
}

void WindowRun::push_debugger_key() {
    push_key(SDL_SCANCODE_F10, SDLK_F10);
}

void WindowRun::push_gamepad_back() {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.state = SDL_PRESSED;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    SDL_PushEvent(&e);
}

bool WindowRun::attach_virtual_pad() {
    // A second call keeps the pad already open, so there is at most one.
    if (virtual_pad_ != nullptr) {
        return true;
    }
    // With as many axes and buttons as SDL's controller enums have, the enum values serve directly
    // as indexes in the setters below.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) {
        fail(std::string("cannot attach a virtual gamepad: ") + SDL_GetError());
        return false;
    }
    virtual_pad_ = SDL_JoystickOpen(index);
    if (virtual_pad_ == nullptr) {
        fail(std::string("cannot open the virtual gamepad: ") + SDL_GetError());
        // Takes the device away again, so a failed open leaves no pad attached and a later call
        // can start afresh.
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    return true;
}

bool WindowRun::set_virtual_pad_button(const std::string& name, bool down) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    return virtual_pad_ != nullptr && button != SDL_CONTROLLER_BUTTON_INVALID &&
           SDL_JoystickSetVirtualButton(virtual_pad_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool WindowRun::set_virtual_pad_axis(const std::string& name, float value) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    // Clamping first keeps the product within Sint16: 0.5 gives 16383, and both 1 and 2 give
    // 32767.
    const auto raw = static_cast<Sint16>(std::clamp(value, -1.0F, 1.0F) * 32767.0F);
    return virtual_pad_ != nullptr && axis != SDL_CONTROLLER_AXIS_INVALID &&
           SDL_JoystickSetVirtualAxis(virtual_pad_, axis, raw) == 0;
}

}  // namespace convoy
