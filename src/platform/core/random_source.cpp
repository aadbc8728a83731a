/*
 * Draws uniform numbers from one seeded engine.
 */
#include "platform/core/random_source.h"

namespace convoy {

int RandomSource::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // The distribution includes both ends: range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(engine_);
}

double RandomSource::unit() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(engine_);
}

}  // namespace convoy
