#pragma once

#include <string>
#include <vector>

namespace convoy {

// The phone-like device: vibration and opening links with the default handler.
class Device {
public:
    virtual ~Device() = default;
    // One short vibration.
    virtual void vibrate() = 0;
    // Opens `link` with the desktop's default handler; false when it was refused or could
    // not be started.
    virtual bool open_link(const std::string& link) = 0;
};

// Records what was asked of it; opens nothing.
class RecordingDevice final : public Device {
public:
    void vibrate() override { ++vibrations_; }
    bool open_link(const std::string& link) override {
        links_.push_back(link);
        return true;
    }
    [[nodiscard]] int vibrations() const { return vibrations_; }
    [[nodiscard]] const std::vector<std::string>& links() const { return links_; }

private:
    int vibrations_ = 0;
    std::vector<std::string> links_;
};

}  // namespace convoy
