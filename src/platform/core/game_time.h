#pragma once

#include <cstdint>

namespace convoy {

// The engine's clocks for the current frame. Real time advances by the frame's real step;
// scaled time by real step x TimeScale. Values are valid from the time step of a frame
// until the next frame's time step.
class GameTime {
public:
    // TimeScale: 0 freezes scaled time (dialogs), 1 runs it. Negative values clamp to 0.
    void set_time_scale(double scale) { time_scale_ = scale < 0.0 ? 0.0 : scale; }
    [[nodiscard]] double time_scale() const { return time_scale_; }

    // Seconds of real time since the engine was created.
    [[nodiscard]] double real_time() const { return real_time_; }
    // Seconds of scaled time since the engine was created.
    [[nodiscard]] double scaled_time() const { return scaled_time_; }
    // Real seconds of the current frame.
    [[nodiscard]] double real_delta() const { return real_delta_; }
    // Scaled seconds of the current frame (0 while TimeScale is 0).
    [[nodiscard]] double delta() const { return scaled_delta_; }
    // Frames begun since the engine was created; the first frame is 1.
    [[nodiscard]] std::uint64_t frame() const { return frame_; }

    // Advances both clocks by one frame of `real_step` seconds.
    void advance(double real_step) {
        ++frame_;
        real_delta_ = real_step;
        scaled_delta_ = real_step * time_scale_;
        real_time_ += real_delta_;
        scaled_time_ += scaled_delta_;
    }

private:
    double time_scale_ = 1.0;
    double real_time_ = 0.0;
    double scaled_time_ = 0.0;
    double real_delta_ = 0.0;
    double scaled_delta_ = 0.0;
    std::uint64_t frame_ = 0;
};

}  // namespace convoy
