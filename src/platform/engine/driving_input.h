#pragma once

#include <cstdint>

namespace convoy {

// The player's driving controls for the current frame, from the keyboard and a gamepad.
// The window front end registers one in engine.services() and fills it before each frame
// runs; a vehicle reads it with engine.services().find<DrivingInput>() (null in headless
// runs and tests that register none). Values are valid for the frame they were sampled for.
//
// Keyboard: W / Up throttle, S / Down brake (and reverse, at the vehicle's choice), A / Left
// and D / Right steer, Space handbrake, H horn, C camera (look back), V view (chase or cab).
// Gamepad: right trigger throttle, left trigger brake, left stick steer, and the buttons as
// the settings bind them (default A handbrake, X horn, left shoulder camera, right shoulder
// view; Y is the recover action, Key::kRecover). Keyboard and gamepad
// add up; each value is clamped to its range.
struct DrivingInput {
    float throttle = 0.0F;        // 0 released .. 1 fully pressed
    float brake = 0.0F;           // 0 released .. 1 fully pressed
    float steer = 0.0F;           // -1 full left .. +1 full right
    bool handbrake = false;       // held
    bool horn = false;            // held
    bool camera = false;          // camera switch held
    bool horn_pressed = false;    // went down in this frame
    bool camera_pressed = false;  // camera switch went down in this frame
    bool view = false;            // view switch held
    bool view_pressed = false;    // view switch went down in this frame
    std::uint64_t frame = 0;      // the engine frame these values were sampled for
};

}  // namespace convoy
