#include "platform/window/rumble_device.h"

#include <memory>

#include <gtest/gtest.h>

namespace convoy {
namespace {

// Outside a window run no gamepad is open: a vibration rumbles nothing and still reaches the
// wrapped device, and links go to it unchanged.
TEST(RumbleDevice, WithoutGamepadsPassesEverythingToTheWrappedDevice) {
    auto inner = std::make_unique<RecordingDevice>();
    RecordingDevice& recording = *inner;
    RumbleDevice device(std::move(inner));
    device.vibrate();
    device.vibrate();
    EXPECT_EQ(device.last_rumbled(), 0);
    EXPECT_EQ(recording.vibrations(), 2);
    EXPECT_TRUE(device.open_link("https://example.invalid/"));
    EXPECT_EQ(recording.links(), (std::vector<std::string>{"https://example.invalid/"}));
}

}  // namespace
}  // namespace convoy
