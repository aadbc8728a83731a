/*
 * Ties menus, dialogs, touch controls, the level's progress and the truck's camera together
 * through small scene components. Their start and awake methods record baselines, such as a gate's
 * closed position, the cash held or the level number, which later updates measure against. State
 * is mostly polled in update and late_update, and several components remember what they last saw
 * so that they act on a change alone. References to other objects are tested for null before use,
 * so an unset one leaves its component idle. CargoHitch joins the trailer to the truck in start,
 * and ChaseFraming reads that hitch to decide how much the camera must take in.
 */
#include "layouts/layout_components.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "ads/mediation/ads_manager.h"
#include "game/level/game_controller.h"
#include "game/level/stored_progress.h"
#include "game/menus/main_menu_scipt.h"
#include "layouts/layout_kit.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_wheels.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"
#include "platform/vehicle/camera_controller.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void MainMenuOpening::start() {
    MainMenuScipt* m = menu.get();
    if (m == nullptr) {
        return;
    }
    m->allAnim();
    // The flag is static, so it belongs to the menu class and not to this menu object; when it is
    // off the splash is hidden at once and no timer starts.
    if (!MainMenuScipt::is_splash_screen) {
        set_active(m->splash_screen, false);
        return;
    }
    set_active(m->splash_screen, true);
    // The delayed call holds a Ref and looks the menu up again when it fires, because the menu may
    // be gone after splash_seconds.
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

// Open needs "isopen" set and "isclose" clear, so with both set, or with no flags component, the
// gate counts as closed. Nothing is moved until that answer differs from open_.
void GateAnimator::late_update() {
    auto* flags = object().get_component<AnimationFlags>();
    const bool open = flags != nullptr && flags->get_bool("isopen") && !flags->get_bool("isclose");
    if (open == open_) {
        return;
    }
    open_ = open;
    // Measured from the stored closed position, not the current one, so repeated opening and
    // closing can't add up to a drift.
    object().set_local_position(closed_position_ + glm::vec3(0.0F, open ? lift : 0.0F, 0.0F));
    // The collider is switched along with the move, so an open gate doesn't block; a gate without
    // a BoxCollider just moves.
    if (auto* solid = object().get_component<BoxCollider>()) {
        solid->set_enabled(!open);
    }
}

void LevelClock::awake() {
    started_at_ = engine().time().scaled_time();
    level_ = engine().prefs().get_int(progress::kLevelNo);
}

void LevelAnalytics::start() {
    // Kept for the whole level, so the end is reported under the same number as the start even if
    // the stored one changes in between.
    level_ = engine().prefs().get_int(progress::kLevelNo);
    if (AdsManager* ads = AdsManager::instance()) {
        ads->UnityAnalytics_levelStart(level_);
    }
}

void LevelAnalytics::update() {
    const GameController* gc = controller.get();
    if (ended_ || gc == nullptr || !gc->level_ended()) {
        return;
    }
    // Set before the report, so the end is handled once although level_ended() may stay true for
    // many frames.
    ended_ = true;
    if (AdsManager* ads = AdsManager::instance()) {
        // The result is read from the screen: a win if the win dialogue is showing on the frame
        // the end is first seen, otherwise a fail. The dialogue must therefore be up by the time
        // the controller reports the end.
        if (is_shown(gc->game_win_dialogue)) {
            ads->UnityAnalytics_levelComplete(level_);
        } else {
            ads->UnityAnalytics_levelFail(level_);
        }
    }
}

void EarningsText::start() {
    cash_at_start_ = engine().prefs().get_int(progress::kCash);
}

// Shows the stored cash less the amount held at start, so 500 at the start and 750 now reads "You
// earned 250 cash". Spending below the starting amount gives a negative number.
void EarningsText::late_update() {
    if (UiText* t = text.get()) {
        // Subtracted in 64 bits: the stored values are any 32-bit integers.
        const long long earned =
            static_cast<long long>(engine().prefs().get_int(progress::kCash)) - cash_at_start_;
        // Written into the text's own storage, so a steady frame allocates nothing.
        char digits[24];
        // to_chars writes no terminating zero, so the digits are appended as a range up to end. A
        // 64-bit value needs at most 20 characters with its sign, which fits the buffer.
        const auto end = std::to_chars(std::begin(digits), std::end(digits), earned).ptr;
        t->text.assign("You earned ");
        t->text.append(digits, end);
        t->text.append(" cash");
    }
}

void ControlSchemeText::late_update() {
    const GameController* gc = controller.get();
    UiText* t = text.get();
    if (gc == nullptr || t == nullptr) {
        return;
    }
    static constexpr std::array<const char*, 3> kNames{"Buttons", "Wheel", "Tilt"};
    // Any number but 0 and 1 shows the third panel (GameController::activeControl).
    const std::size_t shown = gc->controlNo == 0 ? 0 : (gc->controlNo == 1 ? 1 : 2);
    t->text = std::string("Controls: ") + kNames[shown];
}

void report_mode(int mode_number) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->UnityAnalytics_ModeSelect(mode_number);
    }
}

// Both objects need a VehicleBody. Each early return leaves hitched_ unset, and ChaseFraming then
// frames the truck alone.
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

// Turns the UiButton's press and release into hold(true) and hold(false). The callbacks keep a
// Ref, not a bare this, and do nothing once the component is gone.
void TouchControlButton::awake() {
    auto* button = object().get_component<UiButton>();
    if (button == nullptr) {
        engine().log().write("TouchControlButton on \"" + object().name() + "\": no UiButton to follow");
        return;
    }
    Ref<TouchControlButton> self(this);
    button->bind_pressed([self] {
        if (TouchControlButton* b = self.get()) {
            b->hold(true);
        }
    });
    button->bind_released([self] {
        if (TouchControlButton* b = self.get()) {
            b->hold(false);
        }
    });
}

// A button hidden while pressed may get no release, which would leave its control stuck on, so the
// hold is ended here.
void TouchControlButton::on_disable() {
    if (held_) {
        hold(false);
    }
}

void TouchControlButton::hold(bool held) {
    // Recorded even when there are no controls to pass it to, so held_ follows the button itself.
    held_ = held;
    TouchDrivingControls* controls = touch.get();
    if (controls == nullptr) {
        return;
    }
    switch (control) {
        case Control::kGas:
            controls->gas(held);
            break;
        case Control::kBrake:
            controls->brake(held);
            break;
        case Control::kLeft:
            controls->left(held);
            break;
        case Control::kRight:
            controls->right(held);
            break;
        case Control::kHandbrake:
            controls->handbrake(held);
            break;
    }
}

// Steering follows the sideways hold point: with full_lock_at 80, a hold at 40 steers 0.5 and one
// at -200 is clamped to -1. When the wheel is let go steer stays 0, so it centres at once. A
// full_lock_at of zero or less also gives 0, which avoids dividing by it.
void SteeringWheelControl::update() {
    const auto* button = object().get_component<UiButton>();
    float steer = 0.0F;
    if (button != nullptr && button->held() && full_lock_at > 0.0F) {
        const float across = button->hold_point().x;
        // std::clamp passes a NaN straight through, so a hold point that isn't finite is turned
        // into 0 first.
        steer = std::isfinite(across) ? std::clamp(across / full_lock_at, -1.0F, 1.0F) : 0.0F;
    }
    apply(steer);
}

void SteeringWheelControl::on_disable() {
    apply(0.0F);
}

void SteeringWheelControl::apply(float steer) {
    steer_ = steer;
    if (TouchDrivingControls* controls = touch.get()) {
        controls->set_steer(steer);
    }
    // A turn about +z is counter-clockwise on screen; steering right turns the wheel
    // clockwise, as a real one does.
    object().set_local_rotation(
        glm::angleAxis(glm::radians(-steer * max_turn_degrees), glm::vec3(0.0F, 0.0F, 1.0F)));
}

// Makes two objects: the hidden full-screen panel, and a separate one carrying the component that
// shows and hides it. The caller fills the returned component's dialogs list; while that is empty
// the shade stays hidden.
DialogShade& add_dialog_shade(Engine& engine) {
    SceneObject& shade = layout::hidden(
        layout::panel(engine.create_object("DialogShade"),
                      layout::Place{{0.5F, 0.5F}, {0.0F, 0.0F}, {10000.0F, 10000.0F}, 30.0F}, "backdrop"));
    auto& shading = engine.create_object("DialogShading").add_component<DialogShade>();
    shading.shade = &shade;
    return shading;
}

void DialogShade::late_update() {
    SceneObject* dimmer = shade.get();
    if (dimmer == nullptr) {
        return;
    }
    // One shade serves all the listed dialogs and stays up until the last of them closes. A dialog
    // under an inactive parent doesn't count as open.
    const bool any = std::any_of(dialogs.begin(), dialogs.end(), [](const Ref<SceneObject>& dialog) {
        return dialog && dialog->active_in_hierarchy();
    });
    if (dimmer->active_self() != any) {
        dimmer->set_active(any);
    }
}

// Slides the panel by moving down_ between 0 (above the screen) and 1 (in its place), then has
// place_panel turn that into positions. was_shown_ marks the frame of showing and the frame of
// hiding, where down_ is reset.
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
    // Each direction needs its own flag set and the other clear; with both or neither set the
    // panel holds where it is.
    const bool going_down = flags->get_bool("isObjectiveDown") && !flags->get_bool("isObjectiveUp");
    const bool going_up = flags->get_bool("isObjectiveUp") && !flags->get_bool("isObjectiveDown");
    if (!was_shown_) {
        was_shown_ = true;
        // The resting places are recorded once, before the first slide moves anything; taking them
        // again in mid-slide would make a shifted position the new rest. The walk starts at the
        // panel, so its own rect comes first in the list, as place_panel expects.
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
    // With slide_seconds 0.5 and a frame of 0.02 s the step is 0.04, so a full slide takes about
    // 25 frames. A slide_seconds of zero gives a step of 1 and finishes in one frame.
    if (going_down) {
        down_ = std::min(1.0F, down_ + step);
    } else if (going_up) {
        down_ = std::max(0.0F, down_ - step);
    }
    place_panel(*shown);
    // Hidden only once fully up; the next late_update sees it hidden and puts the rects back in
    // their resting places.
    if (going_up && down_ <= 0.0F) {
        set_active(panel, false);
    }
}

// Moves the panel's rect and those below it by one shared offset from their recorded places, so
// nothing accumulates from frame to frame.
void ObjectivePanel::place_panel(SceneObject& shown) {
    auto* rect = shown.get_component<UiRect>();
    if (rect == nullptr || places_.empty()) {
        return;
    }
    // Up by the distance that takes the panel's bottom edge just over the screen's top.
    const glm::vec2 base = places_.front().second;
    // The y axis grows downwards and the rect is pinned at the same fraction of itself as its
    // anchor. On a reference height of 1000, an anchor of 0.5, base 0 and size 400 put the bottom
    // edge at 500 + 0 + 200 = 700.
    const float bottom =
        rect->anchor.y * UiRect::kReferenceHeight + base.y + (1.0F - rect->anchor.y) * rect->size.y;
    // Smoothstep, gentle at both ends: down_ 0.25 becomes about 0.16, while 0, 0.5 and 1 stay as
    // they are.
    const float eased = down_ * down_ * (3.0F - 2.0F * down_);
    // Fully up, the panel shifts by its bottom edge plus a margin of 8, so 708 for an edge at 700;
    // fully down, the shift is zero.
    const glm::vec2 offset{0.0F, -(1.0F - eased) * (std::max(bottom, 0.0F) + 8.0F)};
    for (auto& [placed, at] : places_) {
        if (UiRect* r = placed.get()) {
            r->position = at + offset;
        }
    }
}

void StandOnGround::start() {
    object().set_position(object().position() + glm::vec3(0.0F, lift, 0.0F));
}

}  // namespace convoy

namespace convoy {

// A vehicle 6 long and 3 high without a trailer gets distance 15, height 6.6 and look height 4.62.
// An 8 long trailer makes these 23, 8.6 and 6.02. The lower limits of 10 and 5 take over for small
// vehicles.
ChaseSettings chase_settings(float length, float height, float trailer_length) {
    // Far enough back to see past the vehicle and its trailer, high enough to look over
    // them, and aimed ahead of the roof so the vehicle sits low in the picture.
    ChaseSettings s;
    s.distance = std::max(10.0F, 1.5F * length + 6.0F) + trailer_length;
    s.height = std::max(5.0F, 1.2F * height + 3.0F) + 0.25F * trailer_length;
    s.look_height = 0.7F * s.height;
    return s;
}

void ChaseFraming::update() {
    auto* chase = object().get_component<CameraController>();
    SceneObject* followed = chase != nullptr ? chase->followed() : nullptr;
    // The followed point is a child of the vehicle (its camera target) or the vehicle.
    SceneObject* vehicle = followed;
    // Climbs from the followed object to the nearest one with a VehicleBody, and gives up at the
    // root.
    while (vehicle != nullptr && vehicle->get_component<VehicleBody>() == nullptr) {
        vehicle = vehicle->parent();
    }
    if (vehicle == nullptr) {
        return;
    }
    // Each body's box, down to the ground under its wheels.
    struct Box {
        SceneObject* object = nullptr;
        glm::vec3 lo{0.0F};
        glm::vec3 hi{0.0F};
    };
    // The box is in the body's own space and reaches lower than it rises: a body 2 high with
    // suspension 0.3 and wheel radius 0.4 spans -1.7 to 1 in y.
    auto box_of = [](SceneObject& o, const VehicleSettings& s) {
        const glm::vec3 half = s.size * 0.5F;
        const float wheels = half.y + s.suspension_rest_length + s.wheel_radius;
        return Box{&o, {-half.x, -wheels, -half.z}, half};
    };
    const VehicleSettings& settings = vehicle->get_component<VehicleBody>()->settings;
    std::array<Box, 2> boxes{box_of(*vehicle, settings)};
    std::size_t count = 1;
    float trailer_length = 0.0F;
    // A trailer counts only once CargoHitch has joined it. Until then count stays 1 and the second
    // box is unused.
    if (auto* hitch = vehicle->get_component<CargoHitch>(); hitch != nullptr && hitch->hitched()) {
        if (SceneObject* trailer = hitch->trailer.get()) {
            if (auto* body = trailer->get_component<VehicleBody>()) {
                trailer_length = body->settings.size.z;
                boxes[count++] = box_of(*trailer, body->settings);
            }
        }
    }
    // The boxes change only when the vehicle, its trailer or their sizes do: the list is
    // refilled (in place, keeping its room, so no frame allocates) only then.
    std::vector<CameraController::FramedBox>& framed = chase->framed;
    // Compared exactly, with no tolerance, since the boxes come from settings and not from
    // simulated motion.
    bool same = framed.size() == count;
    for (std::size_t i = 0; same && i < count; ++i) {
        same = framed[i].object.get() == boxes[i].object && framed[i].lo == boxes[i].lo &&
               framed[i].hi == boxes[i].hi;
    }
    if (!same) {
        framed.clear();
        for (std::size_t i = 0; i < count; ++i) {
            framed.push_back({boxes[i].object, boxes[i].lo, boxes[i].hi});
        }
    }
    // Looked up each frame, so a changed vehicle brings its own "CabEye"; one without it sets the
    // reference to null.
    if (SceneObject* eye = vehicle->find_child("CabEye"); chase->cab_eye.get() != eye) {
        chase->cab_eye = eye;
    }
    // As near as suits the vehicle alone; a trailer then moves it back as far as it needs.
    chase->min_distance = chase_settings(settings.size.z, settings.size.y, 0.0F).distance;
    const ChaseSettings s = chase_settings(settings.size.z, settings.size.y, trailer_length);
    chase->distance = s.distance;
    chase->height = s.height;
    chase->look_height = s.look_height;
}

// Pauses by pressing the pause button itself, so the game goes through its usual pause path. A
// time scale of 0 means time is already stopped, and the button is then left alone.
void PauseOnFocusLoss::update() {
    if (!engine().input().focus_lost() || engine().time().time_scale() == 0.0) {
        return;
    }
    if (UiButton* button = pauseButton.get(); button != nullptr && button->press()) {
        // Completes the click, and only if press() was accepted, so the button isn't left held
        // down.
        button->release();
    }
}

}  // namespace convoy
