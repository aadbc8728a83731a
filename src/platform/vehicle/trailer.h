#pragma once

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

}  // namespace convoy
