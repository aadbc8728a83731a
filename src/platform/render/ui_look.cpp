/*
 * Chooses colours, shapes and wording for UI images, texts and ads, from the arguments alone and
 * without drawing anything. sprite_look matches the sprite's name exactly and falls through from
 * the known names to an ad picture and then to a plain rectangle. The two ad text functions both
 * take the network's spelling from network_title, so an overlay and a banner name a network alike.
 */
#include "platform/render/ui_look.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/vec3.hpp>

namespace convoy {

namespace {

constexpr glm::vec4 kPanelFill{0.11F, 0.14F, 0.10F, 0.92F};
constexpr glm::vec4 kPanelEdge{0.86F, 0.76F, 0.42F, 0.95F};
constexpr glm::vec4 kScreenFill{0.14F, 0.18F, 0.12F, 1.0F};
constexpr glm::vec4 kBackdropFill{0.0F, 0.0F, 0.0F, 0.55F};
constexpr glm::vec4 kDialFill{0.06F, 0.07F, 0.06F, 0.85F};
constexpr glm::vec4 kNeedleFill{0.92F, 0.18F, 0.12F, 1.0F};
constexpr glm::vec4 kLockFill{0.93F, 0.76F, 0.22F, 1.0F};
constexpr glm::vec4 kWheelFill{0.12F, 0.12F, 0.12F, 0.85F};
constexpr glm::vec4 kAdImageFill{0.25F, 0.45F, 0.80F, 1.0F};

// The Rec. 709 weights add up to 1, so white gives 1.0. Alpha is left to the caller.
float luminance(glm::vec4 c) {
    return 0.2126F * c.r + 0.7152F * c.g + 0.0722F * c.b;
}

}  // namespace

SpriteLook sprite_look(const std::string& sprite, glm::vec4 tint, bool full_screen) {
    SpriteLook look;
    // The product includes alpha: a tint at alpha 0.5 takes the panel's fill from 0.92 to 0.46.
    auto tinted = [&](glm::vec4 base) { return base * tint; };
    if (sprite == "panel") {
        look.shape = full_screen ? SpriteShape::kScreen : SpriteShape::kPanel;
        look.fill = tinted(full_screen ? kScreenFill : kPanelFill);
        // The rim takes only the tint's alpha, so a recoloured panel keeps its rim colour yet
        // fades as a whole: 0.95 becomes 0.475 at tint alpha 0.5. A full-screen panel has no rim.
        look.edge = full_screen ? glm::vec4{0.0F} : glm::vec4{glm::vec3{kPanelEdge}, kPanelEdge.a * tint.a};
    } else if (sprite == "backdrop") {
        look.shape = SpriteShape::kBackdrop;
        look.fill = tinted(kBackdropFill);
    } else if (sprite == "speedometer") {
        look.shape = SpriteShape::kDial;
        look.fill = tinted(kDialFill);
        look.edge = glm::vec4{0.9F, 0.9F, 0.85F, tint.a};
    } else if (sprite == "needle") {
        look.shape = SpriteShape::kNeedle;
        look.fill = tinted(kNeedleFill);
    } else if (sprite == "lock") {
        look.shape = SpriteShape::kLock;
        look.fill = tinted(kLockFill);
        look.edge = glm::vec4{0.0F, 0.0F, 0.0F, 0.6F * tint.a};
    } else if (sprite == "steering_wheel") {
        look.shape = SpriteShape::kSteeringWheel;
        look.fill = tinted(kWheelFill);
        look.edge = glm::vec4{0.85F, 0.85F, 0.85F, 0.9F * tint.a};
    } else if (sprite == "arrow") {
        look.shape = SpriteShape::kArrow;
        look.fill = tinted(glm::vec4{1.0F, 0.8F, 0.15F, 1.0F});
        look.edge = glm::vec4{0.1F, 0.08F, 0.0F, 0.9F * tint.a};
    } else if (sprite == "minimap") {
        // Shares the panel's shape but not its colours, and full_screen makes no difference here.
        look.shape = SpriteShape::kPanel;
        look.fill = tinted(glm::vec4{0.42F, 0.45F, 0.33F, 0.8F});
        look.edge = glm::vec4{1.0F, 1.0F, 1.0F, 0.7F * tint.a};
    } else if (!sprite.empty()) {
        // The ad SDKs hand their pictures over by name (icon, AdChoices mark).
        look.shape = SpriteShape::kAdImage;
        // Every non-empty name that no branch above matched ends up here, so a new sprite needs
        // its own branch earlier in the chain or it is shown as an ad picture.
        look.fill = tinted(kAdImageFill);
        look.edge = glm::vec4{1.0F, 1.0F, 1.0F, 0.8F * tint.a};
    } else {
        look.shape = SpriteShape::kPlain;
        // Without a sprite the tint is the whole colour, and the edge keeps its default alpha of
        // 0.
        look.fill = tint;
    }
    return look;
}

glm::vec4 text_colour_on(glm::vec4 background) {
    // Over a light, mostly opaque background dark text reads; otherwise light text does.
    const float behind = luminance(background) * std::clamp(background.a, 0.0F, 1.0F);
    // Scaling by alpha counts whatever lies behind the background as black: white at alpha 0.6
    // gives 0.6 and dark text, at alpha 0.5 it gives 0.5 and light text.
    const bool light_background = background.a >= 0.5F && behind > 0.55F;
    return light_background ? glm::vec4{0.08F, 0.08F, 0.08F, 1.0F} : glm::vec4{1.0F, 0.98F, 0.92F, 1.0F};
}

std::string network_title(const std::string& network) {
    // Built on the first call and kept for later ones. Keys are compared with their case, so a
    // name already spelt "AdMob" is not found and comes back unchanged.
    static const std::map<std::string, std::string> kTitles{{"admob", "AdMob"},
                                                            {"unity", "Unity Ads"},
                                                            {"applovin", "AppLovin"},
                                                            {"chartboost", "Chartboost"},
                                                            {"adcolony", "AdColony"}};
    const auto it = kTitles.find(network);
    return it != kTitles.end() ? it->second : network;
}

std::vector<std::string> ad_overlay_lines(const AdOverlay& overlay) {
    std::vector<std::string> lines;
    std::string format = overlay.format;
    if (format == "rewarded") {
        format = "rewarded ad";
    } else if (format == "video") {
        format = "video ad";
    }
    lines.push_back(network_title(overlay.network) + " " + format);
    // Tests the overlay's own format, because the local copy reads "rewarded ad" by now.
    if (overlay.format == "rewarded") {
        lines.push_back(overlay.reward.empty() ? "Watch to the end to earn the reward"
                                               : "Watch to the end to earn " + overlay.reward);
    }
    // Rounded up so that 0 shows only once the time is over: 2.1 seconds left reads 3. A negative
    // time counts as 0.
    const int seconds = static_cast<int>(std::ceil(std::max(overlay.time_left, 0.0)));
    lines.push_back("Closes in " + std::to_string(seconds) + " s");
    return lines;
}

std::string ad_banner_label(const AdBannerRect& banner) {
    // Only "mrec" is respelt; other formats appear as they were given.
    const std::string format = banner.format == "mrec" ? "MREC" : banner.format;
    return network_title(banner.network) + " " + format + " " + std::to_string(banner.width) + "x" +
           std::to_string(banner.height);
}

}  // namespace convoy
