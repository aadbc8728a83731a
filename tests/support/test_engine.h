#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/debug_log.h"
#include "platform/engine/audio.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"

namespace convoy::testing {

// A headless engine for tests: in-memory preferences, a captured log, recording audio and
// device backends, and a manual clock stepped by frames or seconds of real time.
class TestEngine {
public:
    explicit TestEngine(double fixed_step = 1.0 / 60.0, std::uint64_t seed = 1);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    [[nodiscard]] Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    [[nodiscard]] CapturingLogSink& log() { return log_; }
    [[nodiscard]] RecordingDevice& device() { return *device_; }
    [[nodiscard]] RecordingAudioBackend& audio() { return *audio_; }
    [[nodiscard]] PreferenceStore& prefs() { return engine_->prefs(); }
    // A data directory of this engine's own (the analytics and ad journals go there), made on
    // first use and removed with the engine, so that tests never share their journals.
    [[nodiscard]] const std::filesystem::path& data_dir();

    // Runs `n` frames of the fixed step.
    void step_frames(int n);
    // Runs fixed-step frames until `seconds` of real time have passed (rounded to frames).
    void step_seconds(double seconds);
    // Runs frames until `done()` or `max_seconds` of real time; true when done() held.
    bool step_until(const std::function<bool()>& done, double max_seconds);

    // Presses and releases the button on the active object named `name`; false when no
    // active object of that name carries a button that can react.
    bool press(const std::string& name);
    // The back key goes down in the next frame, which is run.
    void back();

    // Adds a screen to the screen list; returns its index.
    int add_screen(const std::string& name, std::function<void(Engine&)> builder);

private:
    std::filesystem::path data_dir_;  // removed after the engine, which may write to it as it goes
    CapturingLogSink log_;
    RecordingDevice* device_ = nullptr;
    RecordingAudioBackend* audio_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

}  // namespace convoy::testing
