#pragma once

#include <array>

#include "platform/ad_sdks/ad_surface.h"

namespace convoy {
namespace layout {

// Where the ad layer's banners stand with the shipped settings (AdsManager's positions, the
// networks' sizes, in points of the reference canvas): every network's banner at the top
// centre, shown from the main menu on over every screen; the medium rectangles of AdMob
// (asked first, at the bottom left) and of AppLovin (standing in, at the centre left), shown
// over the level's pause, win and fail dialogs. The layouts keep their titles and labels
// out of these places.
inline constexpr ShownBanner kBannerSlot{"any", "banner", ScreenAnchor::kTopCenter, 320, 50};
inline const std::array<ShownBanner, 2> kMediumRectSlots{
    ShownBanner{"admob", "mrec", ScreenAnchor::kBottomLeft, 200, 200},
    ShownBanner{"applovin", "mrec", ScreenAnchor::kCenterLeft, 300, 250}};

}  // namespace layout
}  // namespace convoy
