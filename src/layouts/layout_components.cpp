#include "layouts/layout_components.h"

#include "game/level/game_controller.h"
#include "game/menus/main_menu_scipt.h"
#include "platform/animation_flags.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/scene_object.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void MainMenuOpening::start() {
    MainMenuScipt* m = menu.get();
    if (m == nullptr) {
        return;
    }
    m->allAnim();
    if (!MainMenuScipt::is_splash_screen) {
        set_active(m->splash_screen, false);
        return;
    }
    set_active(m->splash_screen, true);
    Ref<MainMenuScipt> ref = menu;
    invoke("showSplashScreen", splash_seconds, [ref] {
        if (MainMenuScipt* mm = ref.get()) {
            mm->showSplashScreen();
        }
    });
}

void GateAnimator::start() {
    closed_position_ = object().local_position();
}

void GateAnimator::late_update() {
    auto* flags = object().get_component<AnimationFlags>();
    const bool open = flags != nullptr && flags->get_bool("isopen") && !flags->get_bool("isclose");
    if (open == open_) {
        return;
    }
    open_ = open;
    object().set_local_position(closed_position_ + glm::vec3(0.0F, open ? lift : 0.0F, 0.0F));
    if (auto* solid = object().get_component<BoxCollider>()) {
        solid->set_enabled(!open);
    }
}

void LevelClock::awake() {
    started_at_ = engine().time().scaled_time();
}

void CargoHitch::start() {
    SceneObject* cargo = trailer.get();
    auto* truck = object().get_component<VehicleBody>();
    if (cargo == nullptr || truck == nullptr) {
        engine().log().write("CargoHitch: no trailer or no vehicle body to hitch");
        return;
    }
    // The trailer wakes as it is shown, so its body exists before the hitch is made.
    cargo->set_active(true);
    auto* body = cargo->get_component<VehicleBody>();
    if (body == nullptr) {
        engine().log().write("CargoHitch: the trailer has no vehicle body");
        return;
    }
    hitch_trailer(*body, *truck, break_force);
    hitched_ = true;
}

void ObjectivePanel::late_update() {
    AnimationFlags* flags = canvas.get();
    if (flags == nullptr) {
        return;
    }
    if (!text_filled_ && is_shown(panel)) {
        text_filled_ = true;
        if (GameController* gc = controller.get()) {
            gc->objectiveText();
        }
    }
    if (flags->get_bool("isObjectiveUp") && !flags->get_bool("isObjectiveDown") && is_shown(panel)) {
        set_active(panel, false);
    }
}

void StandOnGround::start() {
    object().set_position(object().position() + glm::vec3(0.0F, lift, 0.0F));
}

}  // namespace convoy
