#pragma once

#include <limits>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/vehicle/vehicle_settings.h"

namespace convoy {

class BreakableJoint;
class VehicleBody;

// Gap between the towing vehicle's back and the trailer's front, world units.
inline constexpr float kHitchGap = 0.6F;

// Hitches the `trailer` vehicle (cargo_trailer_settings(), usually) behind `tractor`: puts
// it straight behind the tractor, facing the same way, and joins them with a
// BreakableJoint on the trailer's object whose pivot is the trailer's tow eye (at the end
// of its drawbar, kHitchGap ahead of its front). A force above `break_force` newtons on
// the hitch (a sharp turn at speed, a crash) tears the trailer off; the joint's object
// (the trailer) then gets on_joint_break, where the cargo watcher sits. Both must have woken
// (their bodies exist). The trailer stops taking the player's controls; while the hitch
// holds, its front axle turns toward the tractor's back like a drawbar's turntable, so that
// it follows round corners (a trailer of one axle has none to turn).
BreakableJoint& hitch_trailer(VehicleBody& trailer, VehicleBody& tractor, float break_force);

// Puts `trailer` where hitch_trailer puts it: straight behind `tractor`, facing the same
// way, its wheels level with the tractor's. A trailer moved so with its tractor keeps its
// hitch as it was made.
void place_behind(VehicleBody& trailer, const VehicleBody& tractor);

// The layout's way to hitch a trailer: on the trailer's object, beside its VehicleBody.
// Before the first frame it calls hitch_trailer with `tractor` (the trailer is put behind
// it), so a trailer made as a child of its tractor's object (after the children a level
// setup looks for) goes wherever the level setup places and activates the tractor. Without
// a tractor or a VehicleBody of its own it logs what is missing and hitches nothing.
class TrailerHitch final : public Component {
public:
    Ref<VehicleBody> tractor;
    // Newtons; infinity never tears off.
    float break_force = std::numeric_limits<float>::infinity();

    void start() override;
    // The hitch once made; null before, or when nothing could be hitched.
    [[nodiscard]] BreakableJoint* joint() const { return joint_.get(); }

private:
    Ref<BreakableJoint> joint_;
};

}  // namespace convoy
