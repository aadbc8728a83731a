#include "layouts/objective_panel.h"

#include <algorithm>
#include <cstddef>

#include "game/level/game_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/animation_flags.h"

namespace convoy {

void ObjectivePanel::late_update() {
    AnimationFlags* flags = canvas.get();
    SceneObject* shown = panel.get();
    if (flags == nullptr || shown == nullptr) {
        return;
    }
    if (!is_shown(panel)) {
        if (was_shown_) {
            // Hidden (by the slide up or by anyone else): back in its place for the next show.
            was_shown_ = false;
            down_ = 1.0F;
            place_panel(*shown);
        }
        return;
    }
    if (!text_filled_) {
        text_filled_ = true;
        if (GameController* gc = controller.get()) {
            gc->objectiveText();
        }
    }
    const bool going_down = flags->get_bool("isObjectiveDown") && !flags->get_bool("isObjectiveUp");
    const bool going_up = flags->get_bool("isObjectiveUp") && !flags->get_bool("isObjectiveDown");
    if (!was_shown_) {
        was_shown_ = true;
        if (places_.empty()) {
            std::vector<SceneObject*> pending{shown};
            while (!pending.empty()) {
                SceneObject* o = pending.back();
                pending.pop_back();
                if (auto* rect = o->get_component<UiRect>()) {
                    places_.emplace_back(rect, rect->position);
                }
                for (std::size_t k = 0; k < o->child_count(); ++k) {
                    pending.push_back(o->child(k));
                }
            }
        }
        // Shown to come down it starts above the screen; shown while put away it goes at
        // once; shown without a slide it stands in its place.
        down_ = going_down || going_up ? 0.0F : 1.0F;
    }
    // Real time: the intro stops the game's time while the objective is read.
    const float step =
        slide_seconds > 0.0F ? static_cast<float>(engine().time().real_delta()) / slide_seconds : 1.0F;
    if (going_down) {
        down_ = std::min(1.0F, down_ + step);
    } else if (going_up) {
        down_ = std::max(0.0F, down_ - step);
    }
    place_panel(*shown);
    if (going_up && down_ <= 0.0F) {
        set_active(panel, false);
    }
}

void ObjectivePanel::place_panel(SceneObject& shown) {
    auto* rect = shown.get_component<UiRect>();
    if (rect == nullptr || places_.empty()) {
        return;
    }
    // Up by the distance that takes the panel's bottom edge just over the screen's top.
    const glm::vec2 base = places_.front().second;
    const float bottom =
        rect->anchor.y * UiRect::kReferenceHeight + base.y + (1.0F - rect->anchor.y) * rect->size.y;
    const float eased = down_ * down_ * (3.0F - 2.0F * down_);
    const glm::vec2 offset{0.0F, -(1.0F - eased) * (std::max(bottom, 0.0F) + 8.0F)};
    for (auto& [placed, at] : places_) {
        if (UiRect* r = placed.get()) {
            r->position = at + offset;
        }
    }
}

}  // namespace convoy
