#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace convoy::testing {

// The frequency (Hz), tried from `lo` to `hi` in steps of `step`, at which the first `window`
// of `samples` (mono, 44.1 kHz) are loudest.
inline double dominant_hz(const std::vector<std::int16_t>& samples, double lo, double hi, double step = 1.0,
                          std::size_t window = std::numeric_limits<std::size_t>::max()) {
    double best = 0.0;
    double best_power = -1.0;
    const std::size_t n = std::min(samples.size(), window);
    for (double f = lo; f <= hi; f += step) {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = 2.0 * 3.14159265358979 * f * static_cast<double>(i) / 44100.0;
            re += samples[i] * std::cos(a);
            im += samples[i] * std::sin(a);
        }
        if (re * re + im * im > best_power) {
            best_power = re * re + im * im;
            best = f;
        }
    }
    return best;
}

}  // namespace convoy::testing
