/*
 * Wraps an Engine with recording backends and lets tests drive it by frames, seconds, conditions
 * or button presses. Time moves only when a stepping call or back() runs frames; press() acts at
 * once without running one.
 */
#include "support/test_engine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"

namespace convoy::testing {

TestEngine::TestEngine(double fixed_step, std::uint64_t seed) {
    EngineOptions options;
    options.fixed_step = fixed_step;
    options.seed = seed;
    // The raw pointer is taken before ownership moves into the options, so the accessors can still
    // reach the device while the engine lives. The audio backend below is handled the same way.
    auto device = std::make_unique<RecordingDevice>();
    device_ = device.get();
    options.device = std::move(device);
    auto audio = std::make_unique<RecordingAudioBackend>();
    audio_ = audio.get();
    options.audio = std::move(audio);
    engine_ = std::make_unique<Engine>(std::move(options));
    engine_->log().set_sink(log_.sink());
}

// The error code overload keeps a failed removal from throwing out of the destructor.
TestEngine::~TestEngine() {
    engine_.reset();
    if (!data_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(data_dir_, ec);
    }
}

const std::filesystem::path& TestEngine::data_dir() {
    if (data_dir_.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "convoy-engine-XXXXXX").string();
        // mkdtemp writes the final name into tmpl, and data_dir_ is set only on success, so a
        // later call can try again after a failure.
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot make a data directory for a test engine");
        }
        data_dir_ = tmpl;
    }
    return data_dir_;
}

void TestEngine::step_frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->run_frame();
    }
}

void TestEngine::step_seconds(double seconds) {
    // With a step of 1/60, 0.5 seconds gives 30 frames; less than half a step gives none.
    int frames = static_cast<int>(std::lround(seconds / engine_->fixed_step()));
    step_frames(frames);
}

bool TestEngine::step_until(const std::function<bool()>& done, double max_seconds) {
    double end = engine_->time().real_time() + max_seconds;
    // The condition is tested before the deadline, so one that already holds needs no frame, and
    // one met by the last frame still returns true.
    while (!done()) {
        if (engine_->time().real_time() >= end) {
            return false;
        }
        engine_->run_frame();
    }
    return true;
}

bool TestEngine::press(const std::string& name) {
    SceneObject* object = engine_->find(name);
    if (object == nullptr) {
        return false;
    }
    auto* button = object->get_component<UiButton>();
    if (button == nullptr) {
        return false;
    }
    // The press handler may destroy the button, so the release goes through a Ref.
    Ref<UiButton> ref(button);
    bool pressed = button->press();
    if (UiButton* still = ref.get()) {
        still->release();
    }
    return pressed;
}

void TestEngine::back() {
    engine_->input().queue_key_down(Key::kBack);
    engine_->run_frame();
}

int TestEngine::add_screen(const std::string& name, std::function<void(Engine&)> builder) {
    return engine_->screens().add(name, std::move(builder));
}

}  // namespace convoy::testing
