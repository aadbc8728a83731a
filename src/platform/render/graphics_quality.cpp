/*
 * Averages frame times over windows that do not overlap and lowers the quality at most once;
 * nothing here raises it again.
 */
#include "platform/render/graphics_quality.h"

namespace convoy {

QualityGovernor::QualityGovernor(QualityChoice choice)
    : automatic_(choice == QualityChoice::kAuto),
      quality_(choice == QualityChoice::kLow ? GraphicsQuality::kLow : GraphicsQuality::kHigh) {}

bool QualityGovernor::note_frame(double seconds) {
    if (!automatic_ || quality_ == GraphicsQuality::kLow) {
        return false;
    }
    if (++seen_ <= kWarmUpFrames) {
        return false;
    }
    sum_ += seconds;
    if (++counted_ < kWindowFrames) {
        return false;
    }
    // Ten frames of warm-up and 30 counted make frame 40 the earliest drop: 0.6 s over 30 frames
    // is 0.02 s, above 1/60.
    const double mean = sum_ / counted_;
    counted_ = 0;
    sum_ = 0.0;
    if (mean <= kBudgetSeconds) {
        return false;
    }
    slow_mean_ = mean;
    quality_ = GraphicsQuality::kLow;
    return true;
}

}  // namespace convoy
