#pragma once

#include <cstdint>
#include <random>

namespace convoy {

// The engine's seeded random source: a run with the same seed draws the same numbers.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}
    // Uniform integer in [min, max); returns min when the range is empty.
    [[nodiscard]] int range(int min, int max);
    // Uniform real in [0, 1).
    [[nodiscard]] double unit();
    void reseed(std::uint64_t seed) { engine_.seed(seed); }

private:
    std::mt19937_64 engine_;
};

}  // namespace convoy
