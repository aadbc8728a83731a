#pragma once

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;

// Keeps the medium rectangle's places (layout::kMediumRectSlots) clear of a panel that
// cannot leave them free: while `panel` (the settings over the pause dialog, whose labels
// run down the left side) is shown, the ad layer's medium rectangle is put away; when the
// panel goes while `under` (the pause dialog, which asked for the medium rectangle) is
// still shown, it is asked for again, as the pause did.
class MediumRectClearance final : public Component {
public:
    Ref<SceneObject> panel;
    Ref<SceneObject> under;

    void update() override;

private:
    bool panel_shown_ = false;
};

}  // namespace convoy
