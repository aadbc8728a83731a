#include "layouts/layout_components.h"

#include <cmath>

#include <gtest/gtest.h>

namespace convoy {
namespace {

// The chase camera stands clear behind and above every vehicle of the content (and the
// cargo truck's trailer), and aims above the roof so the vehicle sits below the middle of
// the picture, in its lower part, with the road ahead in view.
TEST(ChaseSettings, FramesEachVehicleLowInThePictureFromBehindItAndItsTrailer) {
    const struct {
        float length;
        float height;
        float trailer;
    } vehicles[] = {
        {9.0F, 3.2F, 0.0F}, {7.5F, 3.0F, 0.0F}, {4.9F, 1.9F, 0.0F}, {4.0F, 1.9F, 0.0F}, {6.5F, 3.2F, 10.0F}};
    constexpr float kHalfFieldOfView = 30.0F;  // the camera's 60 degrees
    for (const auto& v : vehicles) {
        const ChaseSettings s = chase_settings(v.length, v.height, v.trailer);
        // The target is the roof's centre; behind the rear (and the trailer's), above the roof.
        EXPECT_GT(s.distance, v.length * 0.5F + v.trailer + 3.0F) << v.length;
        EXPECT_GT(s.height, 2.0F) << v.length;
        const float aim = std::atan2(s.height - s.look_height, s.distance);
        const float roof = std::atan2(s.height, s.distance);
        const float below_middle = (roof - aim) * 180.0F / 3.14159265F;
        EXPECT_GT(below_middle, 0.25F * kHalfFieldOfView)
            << v.length << ": the vehicle sits below the middle";
        EXPECT_LT(below_middle, 0.8F * kHalfFieldOfView) << v.length << ": and stays in the picture";
    }
}

}  // namespace
}  // namespace convoy
