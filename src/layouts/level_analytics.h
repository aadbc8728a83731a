#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class GameController;

// On the level screen: reports the level played to analytics through the ad layer, with
// its number ("levelno" as the screen started): level_start at the screen's first frame
// (none when the screen leaves at once for a stored level it cannot play), then,
// once the controller has ended the level, level_complete for a win or level_fail for a
// fail (one end per level).
class LevelAnalytics final : public Component {
public:
    Ref<GameController> controller;

    void start() override;
    void update() override;

private:
    int level_ = 0;
    bool ended_ = false;
    bool started_ = false;
    bool leaving_ = false;
};

// The analytics number of a mode of the mode selection: 1 challenge, 2 free drive.
inline constexpr int kChallengeModeNumber = 1;
inline constexpr int kFreeModeNumber = 2;
// Reports the chosen mode to analytics through the ad layer (mode_num).
void report_mode(int mode_number);

}  // namespace convoy
