#pragma once

#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/ui/ui_rect.h"

namespace convoy {

class AnimationFlags;
class GameController;
class SceneObject;

// On the level screen's canvas: follows the canvas flags that the intro and the level
// controller set, as the canvas animation does on the phone. "isObjectiveDown" slides the
// shown objective panel (with everything placed on it) down from above the screen into its
// place, "isObjectiveUp" slides it back up out of view and then hides it; each slide takes
// `slide_seconds` of real time, so it runs while the intro holds TimeScale at 0. The first
// time the panel is shown the controller fills its text (objectiveText).
class ObjectivePanel final : public Component {
public:
    Ref<AnimationFlags> canvas;
    Ref<SceneObject> panel;
    Ref<GameController> controller;
    float slide_seconds = 0.4F;
    void late_update() override;

    // How far the panel is down: 0 out of view above the screen, 1 in its place.
    [[nodiscard]] float down() const { return down_; }

private:
    void place_panel(SceneObject& shown);

    bool text_filled_ = false;
    float down_ = 0.0F;
    bool was_shown_ = false;
    // The panel's and its children's own places, taken the first time it is shown.
    std::vector<std::pair<Ref<UiRect>, glm::vec2>> places_;
};

}  // namespace convoy
