/*
 * Guides the player by treating the first child of the course object as the next checkpoint.
 * CourseGuide::update looks the course up until it is found, then derives bearing and distance and
 * passes them to the arrow, text and minimap, and ends with the flash. Position, bearing and
 * distance are kept in members, so they outlast the frame in which the course runs empty.
 * BeaconPulse works apart from this, scaling the values it read at start by a sine wave.
 */
#include "layouts/course_guide.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "game/level/check_point_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_text.h"
#include "platform/world/minimap.h"

namespace convoy {

namespace {

constexpr float kTau = 6.2831853F;

// Zero along +z and growing toward +x: a forward of (1, 0, 0) gives a quarter turn. The bearing
// uses the same atan2 order, so the two angles can be subtracted.
float yaw_of(const SceneObject& o) {
    const glm::vec3 f = o.forward();
    return std::atan2(f.x, f.z);
}

}  // namespace

void CourseGuide::find_course() {
    // The active level's course: the level screen shows one level at a time.
    checkpoints_ = engine().find("checkPoints");
    counter_ = object().get_component<CheckPointManager>();
    if (checkpoints_) {
        show_course_on_map();
    }
}

// Road and water are copied once, when the course is found; the checkpoints and the vehicle are
// refreshed by update instead.
void CourseGuide::show_course_on_map() {
    Minimap* m = map.get();
    SceneObject* level = checkpoints_ ? checkpoints_->parent() : nullptr;
    if (m == nullptr || level == nullptr) {
        return;
    }
    m->road.clear();
    if (const SceneObject* route = level->find_child("Waypoints Container")) {
        for (std::size_t i = 0; i < route->child_count(); ++i) {
            m->road.push_back(route->child(i)->position());
        }
    }
    m->water.clear();
    for (std::size_t i = 0; i < level->child_count(); ++i) {
        const SceneObject* zone = level->child(i);
        const SceneObject* mesh = zone->find_child("Mesh");
        if (zone->tag() == "water" && mesh != nullptr) {
            m->water.push_back(MinimapZone{zone->position(), mesh->local_scale(), yaw_of(*zone)});
        }
    }
}

void CourseGuide::update() {
    if (!checkpoints_) {
        find_course();
    }
    SceneObject* course = checkpoints_.get();
    const SceneObject* next = course != nullptr && course->child_count() > 0 ? course->child(0) : nullptr;
    const glm::vec3 here = object().position();
    const float yaw = yaw_of(object());
    if (next != nullptr) {
        next_at_ = next->position();
        has_next_ = true;
        const glm::vec3 to = next_at_ - here;
        // Wrapped to half a turn either way, so the arrow takes the short way round: a direction
        // of -3.0 against a yaw of 3.0 gives -6.0, which becomes about 0.28 to the right.
        bearing_ = std::remainder(std::atan2(to.x, to.z) - yaw, kTau);
        metres_ = std::hypot(to.x, to.z);
    }
    if (SceneObject* a = arrow.get()) {
        // A turn about the screen's normal is counter-clockwise: a checkpoint to the right
        // turns the arrow clockwise.
        a->set_local_rotation(glm::angleAxis(-bearing_, glm::vec3{0.0F, 0.0F, 1.0F}));
        set_active(arrow, next != nullptr);
    }
    if (UiText* text = distance.get()) {
        // Written only when the whole metres change.
        const long shown = next != nullptr ? std::lround(metres_) : -1;
        // The initial -2 matches neither a distance nor the -1 for nothing, so the first frame
        // writes the text in either case.
        if (shown != shown_metres_) {
            shown_metres_ = shown;
            text->text = shown >= 0 ? fmt::format("{} m", shown) : std::string();
        }
    }
    if (Minimap* m = map.get()) {
        m->checkpoints.clear();
        for (std::size_t i = 0; course != nullptr && i < course->child_count(); ++i) {
            m->checkpoints.push_back(course->child(i)->position());
        }
        const CheckPointManager* counter = counter_.get();
        // With 3 checkpoints counted, the first one left on the map is numbered 4.
        m->first_number = (counter != nullptr ? counter->counted() : 0) + 1;
        m->vehicle = here;
        m->vehicle_heading = yaw;
        m->show_vehicle = true;
    }
    const CheckPointManager* counter = counter_.get();
    const int counted = counter != nullptr ? counter->counted() : 0;
    // Compared before counted_ is overwritten below; a rise between two frames is what starts the
    // flash.
    if (counted > counted_ && has_next_) {
        flash_left_ = flash_seconds;
        if (SceneObject* f = flash.get()) {
            f->set_position(next_at_);
        }
    }
    counted_ = counted;
    burst(static_cast<float>(engine().time().real_delta()));
}

void CourseGuide::burst(float dt) {
    SceneObject* f = flash.get();
    if (f == nullptr) {
        return;
    }
    if (flash_left_ <= 0.0F) {
        set_active(flash, false);
        return;
    }
    flash_left_ = std::max(0.0F, flash_left_ - dt);
    const float done = flash_seconds > 0.0F ? 1.0F - flash_left_ / flash_seconds : 1.0F;
    set_active(flash, true);
    f->set_local_scale(glm::vec3{flash_from + (flash_to - flash_from) * done});
    if (auto* r = f->get_component<Renderer>()) {
        // Fades with the square of the time left: 0.8 at the start, 0.2 halfway, 0 at the end.
        r->material_color.a = 0.8F * (1.0F - done) * (1.0F - done);
    }
}

// Without further updates burst could not hide the flash, and it would stay frozen on screen.
void CourseGuide::on_disable() {
    set_active(flash, false);
}

void BeaconPulse::start() {
    renderer_ = object().get_component<Renderer>();
    if (const Renderer* r = renderer_.get()) {
        alpha_ = r->material_color.a;
    }
    scale_ = object().local_scale();
}

void BeaconPulse::update() {
    const double t = engine().time().real_time();
    // The remainder is taken in double before narrowing, so the pulse stays smooth after a long
    // run time.
    const float phase =
        period > 0.0F ? static_cast<float>(std::fmod(t, static_cast<double>(period))) / period : 0.0F;
    const float wave = 0.5F + 0.5F * std::sin(kTau * phase);
    // Runs from 1 - swing up to 1, so the starting brightness is the peak: a swing of 0.35 dims it
    // to 0.65.
    const float k = 1.0F - swing + swing * wave;
    if (Renderer* r = renderer_.get()) {
        r->material_color.a = alpha_ * k;
    }
    object().set_local_scale({scale_.x * (0.85F + 0.15F * k), scale_.y, scale_.z * (0.85F + 0.15F * k)});
}

}  // namespace convoy
