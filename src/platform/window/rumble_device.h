#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/device.h"

namespace convoy {

// The desktop's vibration: a short rumble on every connected gamepad that the window has
// opened (nothing without one, or outside a window run). Links go to the wrapped device.
class RumbleDevice final : public Device {
public:
    // Rumble length of one vibration, in milliseconds.
    static constexpr int kRumbleMilliseconds = 250;

    // `links` opens links (and is told of vibrations too); it must not be null.
    // `allowed` (may be empty: always) says whether the player lets the gamepads vibrate now.
    explicit RumbleDevice(std::unique_ptr<Device> links, std::function<bool()> allowed = {});

    // Rumbles each open gamepad (unless vibration is switched off) and passes the vibration on
    // to the wrapped device.
    void vibrate() override;
    bool open_link(const std::string& link) override { return links_->open_link(link); }

    // Gamepads rumbled by the last vibrate().
    [[nodiscard]] int last_rumbled() const { return last_rumbled_; }

private:
    std::unique_ptr<Device> links_;
    std::function<bool()> allowed_;
    int last_rumbled_ = 0;
};

}  // namespace convoy
