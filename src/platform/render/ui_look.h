#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/ad_sdks/ad_surface.h"

namespace convoy {

// How the window draws a UI image: the layouts name sprites ("panel", "speedometer",
// "needle", "lock", "arrow", "minimap", ...) that the desktop build has no picture files for, so each name
// gets a shape drawn by the front end in the game's palette.
enum class SpriteShape {
    kPanel,          // a dialog or box: dark, rounded, with a light rim
    kBackdrop,       // a full-screen dimmer behind a dialog
    kScreen,         // a full-screen card (splash, loading): opaque
    kDial,           // the speedometer's face with its scale
    kNeedle,         // the speedometer's needle, turned with its object
    kLock,           // a padlock over something not yet open
    kSteeringWheel,  // the on-screen steering wheel
    kArrow,          // a pointer toward the next checkpoint, turned with its object
    kAdImage,        // a picture of an ad (icon, AdChoices mark)
    kPlain           // anything else: a rectangle of its colour
};

struct SpriteLook {
    SpriteShape shape = SpriteShape::kPlain;
    glm::vec4 fill{1.0F};
    glm::vec4 edge{0.0F};  // rim colour; alpha 0 for none
};

// The look of an image with sprite `sprite` tinted by `tint` (UiImage::color, white for
// none; its alpha fades the whole image). `full_screen` tells a panel that covers the
// screen (splash, loading) from a dialog.
[[nodiscard]] SpriteLook sprite_look(const std::string& sprite, glm::vec4 tint, bool full_screen);

// A text colour that reads on `background` (its alpha is how much of it is behind the
// text; a text over nothing lies on the 3D scene and is drawn light with a dark outline).
[[nodiscard]] glm::vec4 text_colour_on(glm::vec4 background);

// The network's own spelling ("admob" -> "AdMob"); unknown names as they are.
[[nodiscard]] std::string network_title(const std::string& network);

// The lines of a full-screen ad card: network and format, what a rewarded ad pays, and
// the countdown to its close ("Closes in 3 s").
[[nodiscard]] std::vector<std::string> ad_overlay_lines(const AdOverlay& overlay);

// The label of a banner's rectangle: "AdMob banner 320x50", "AppLovin MREC 300x250".
[[nodiscard]] std::string ad_banner_label(const AdBannerRect& banner);

}  // namespace convoy
