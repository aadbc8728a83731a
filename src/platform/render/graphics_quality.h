#pragma once

#include "platform/storage/quality_choice.h"

namespace convoy {

// The automatic choice. Frames are counted after a few of warm-up (shaders being compiled on
// first use); once the mean of a full window of frames is over the 60 fps budget, the
// quality drops to low.
class QualityGovernor {
public:
    explicit QualityGovernor(QualityChoice choice);
    [[nodiscard]] GraphicsQuality quality() const { return quality_; }
    // Notes one frame of `seconds` of work; true when this frame made the quality drop.
    bool note_frame(double seconds);
    // The mean frame time (seconds) of the window that made the quality drop; 0 before.
    [[nodiscard]] double slow_mean() const { return slow_mean_; }

    static constexpr int kWarmUpFrames = 10;
    static constexpr int kWindowFrames = 30;
    static constexpr double kBudgetSeconds = 1.0 / 60.0;

private:
    bool automatic_ = true;
    GraphicsQuality quality_ = GraphicsQuality::kHigh;
    int seen_ = 0;
    int counted_ = 0;
    double sum_ = 0.0;
    double slow_mean_ = 0.0;
};

}  // namespace convoy
