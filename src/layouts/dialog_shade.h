#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class Engine;
class SceneObject;

// Dims the screen behind the level's dialogs: `shade` (a full-screen backdrop placed
// before the dialogs, so that they lie over it) is shown exactly while one of `dialogs` is,
// so that the instruments and driving controls behind a dialog are dimmed and take no
// clicks, and an ad shown with the dialog lies over dimmed controls.
class DialogShade final : public Component {
public:
    std::vector<Ref<SceneObject>> dialogs;
    Ref<SceneObject> shade;
    void late_update() override;
};

// A menu's shade for its dialogs: a hidden backdrop larger than any window ("DialogShade",
// made now, so it is drawn over what was made before it and under what comes after) and
// the DialogShade that shows it, on an object of its own; its dialogs are set by the caller.
DialogShade& add_dialog_shade(Engine& engine);

}  // namespace convoy
