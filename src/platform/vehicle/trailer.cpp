/*
 * Places a trailer behind its tractor and joins the two. TrailerHitch::start() checks that both
 * vehicles are there and calls hitch_trailer(), which takes the trailer off other controls, moves
 * it with place_behind(), adds the joint and tells the trailer's VehicleBody what tows it.
 */
#include "platform/vehicle/trailer.h"

#include <glm/geometric.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_body.h"

namespace convoy {

void place_behind(VehicleBody& trailer, const VehicleBody& tractor) {
    SceneObject& t = trailer.object();
    const SceneObject& towing = tractor.object();
    const glm::vec3 back = -towing.forward();
    // Distance between the centres: lengths of 6 and 8 give 3 + 0.6 + 4 = 7.6.
    const float offset = tractor.settings.size.z * 0.5F + kHitchGap + trailer.settings.size.z * 0.5F;
    // Level with the tractor's wheels on the ground: both bodies' bottoms at the same height.
    const float bottom_gap = trailer.settings.size.y * 0.5F + trailer.settings.suspension_rest_length +
                             trailer.settings.wheel_radius - tractor.settings.size.y * 0.5F -
                             tractor.settings.suspension_rest_length - tractor.settings.wheel_radius;
    t.set_rotation(towing.rotation());
    t.set_position(towing.position() + back * offset + glm::vec3(0.0F, bottom_gap, 0.0F));
}

BreakableJoint& hitch_trailer(VehicleBody& trailer, VehicleBody& tractor, float break_force) {
    SceneObject& t = trailer.object();
    trailer.player_controlled = false;
    trailer.release_input();
    // Moved before the joint is made, so that the anchor already lies on the tractor's back: with
    // the lengths 6 and 8 it is 4.6 ahead of the trailer's centre, 3 behind the tractor's.
    place_behind(trailer, tractor);
    // The joint's fields are read at the first fixed step, so they may be set after adding it.
    auto& joint = t.add_component<BreakableJoint>();
    joint.connected_body = tractor.body();
    joint.anchor = {0.0F, 0.0F, trailer.settings.size.z * 0.5F + kHitchGap};
    joint.break_force = break_force;
    trailer.set_towed(&tractor.object(), {0.0F, 0.0F, -tractor.settings.size.z * 0.5F}, &joint);
    return joint;
}

void TrailerHitch::start() {
    auto* own = object().get_component<VehicleBody>();
    VehicleBody* towing = tractor.get();
    // A trailer named as its own tractor is refused too, as it would be joined to itself.
    if (own == nullptr || towing == nullptr || towing == own) {
        engine().log().write("TrailerHitch on \"" + object().name() + "\": " +
                             (own == nullptr ? "no VehicleBody on the trailer" : "no tractor to hitch to") +
                             "; nothing hitched");
        return;
    }
    joint_ = &hitch_trailer(*own, *towing, break_force);
}

}  // namespace convoy
