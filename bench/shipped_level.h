#pragma once

// The shipped game, headless, played by the autoplay up to a level screen with the chosen
// vehicle driving: what the benchmarks time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/autoplay.h"
#include "platform/engine/engine.h"

namespace convoy::bench {

struct LevelChoice {
    int level = 5;
    int vehicle = 4;  // the Cargo Truck, with its trailer
    std::uint64_t seed = 1;
    // Runs when the level screen is up and driving, before the first second of it is
    // played: extra scenery, zones or components for the scaling table.
    std::function<void(Engine&)> extras;
};

class ShippedLevel {
public:
    explicit ShippedLevel(const LevelChoice& choice);
    ~ShippedLevel();
    ShippedLevel(const ShippedLevel&) = delete;
    ShippedLevel& operator=(const ShippedLevel&) = delete;

    [[nodiscard]] Engine& engine() { return *engine_; }
    // One frame as the headless run makes it: the autoplay looks, then the engine runs.
    void frame();
    // True once the level has been won or failed.
    [[nodiscard]] bool ended() const;

private:
    std::filesystem::path data_dir_;
    std::unique_ptr<Engine> engine_;
    Autoplay autoplay_;
};

}  // namespace convoy::bench
