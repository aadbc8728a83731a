/*
 * Turns one vibration into a timed rumble on the open gamepads, then hands it to the wrapped
 * device whether or not any rumbled.
 */
#include "platform/window/rumble_device.h"

#include <cassert>
#include <utility>

#include <SDL.h>

namespace convoy {

RumbleDevice::RumbleDevice(std::unique_ptr<Device> links, std::function<bool()> allowed)
    : links_(std::move(links)), allowed_(std::move(allowed)) {
    assert(links_ && "RumbleDevice needs a device for links");
}

void RumbleDevice::vibrate() {
    // Reset first, so a call that may not rumble reports 0, not the previous count.
    last_rumbled_ = 0;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && (!allowed_ || allowed_())) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i) == SDL_FALSE) {
                continue;
            }
            // Only controllers the window opened answer here; the window owns them.
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            // SDL returns 0 on success, so a pad that cannot rumble is not counted.
            if (pad != nullptr && SDL_GameControllerRumble(pad, 0xC000, 0xE000, kRumbleMilliseconds) == 0) {
                ++last_rumbled_;
            }
        }
    }
    links_->vibrate();
}

}  // namespace convoy
