#pragma once

#include "platform/engine/component.h"

namespace convoy {

// The mode selection (screen 2): the challenge road, the free mode straight into the
// level screen, and back to the main menu. No sound, no ads; the back key is ignored.
class ModeSelection final : public Component {
public:
    // current + 1: the level selection.
    void challengeMode();
    // current + 3: the level screen, with whatever level and vehicle are stored.
    void freeMode();
    // current - 1: the main menu.
    void backbutton();
};

}  // namespace convoy
