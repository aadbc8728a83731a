#pragma once

#include "platform/engine/component.h"

namespace convoy {

// On the level screen: remembers the scaled time at which the screen was built and the
// stored level it plays, so the run can tell which level it played and how much game time
// it has taken.
class LevelClock final : public Component {
public:
    void awake() override;
    // Scaled seconds since the engine started, when the level screen woke.
    [[nodiscard]] double started_at() const { return started_at_; }
    // The level the screen plays: "levelno" when it woke.
    [[nodiscard]] int level() const { return level_; }

private:
    double started_at_ = 0.0;
    int level_ = 0;
};

}  // namespace convoy
