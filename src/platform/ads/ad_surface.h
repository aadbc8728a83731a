#pragma once

#include <string>
#include <vector>

namespace convoy {

class ServiceRegistry;

// The nine places an SDK can put a banner; each network's own positions map onto these.
enum class ScreenAnchor {
    kTopLeft,
    kTopCenter,
    kTopRight,
    kCenterLeft,
    kCenter,
    kCenterRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
};

// A full-screen ad on screen: what a front end draws over the game.
struct AdOverlay {
    std::string network;     // "admob", "unity", "applovin", "chartboost", "adcolony"
    std::string format;      // "interstitial", "rewarded", "video"
    double time_left = 0.0;  // real seconds until the simulated ad closes by itself
};

// A banner on screen, in points of a screen of the size given to visible_banners().
struct AdBannerRect {
    std::string network;
    std::string format;  // "banner", "mrec"
    ScreenAnchor anchor = ScreenAnchor::kTopCenter;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A banner the SDK shows: its place and size before it is laid out on a screen.
struct ShownBanner {
    std::string network;
    std::string format;
    ScreenAnchor anchor = ScreenAnchor::kTopCenter;
    int width = 0;
    int height = 0;
};

// Lays `banner` out on a screen of `screen_width` x `screen_height` points (y down).
[[nodiscard]] AdBannerRect place_banner(const ShownBanner& banner, int screen_width, int screen_height);

// Every full-screen ad that the registered SDKs have on screen now (main thread).
[[nodiscard]] std::vector<AdOverlay> visible_overlays(const ServiceRegistry& services);
// Every banner that the registered SDKs show now, laid out on the given screen.
[[nodiscard]] std::vector<AdBannerRect> visible_banners(const ServiceRegistry& services, int screen_width,
                                                        int screen_height);

}  // namespace convoy
