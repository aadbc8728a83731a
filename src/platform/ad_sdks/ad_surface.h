#pragma once

#include <cstdint>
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

// A full-screen ad on screen: what a front end draws over the game. A copy goes on naming
// its show: once that show has ended, close_overlay() refuses the copy.
struct AdOverlay {
    std::string network;     // "admob", "unity", "applovin", "chartboost", "adcolony"
    std::string format;      // "interstitial", "rewarded", "video"
    double time_left = 0.0;  // real seconds until the simulated ad closes by itself
    // Names the ad within its network: the AdMob ad id, the Unity placement, the AppLovin
    // ad unit id (with `format`), the Chartboost location, the AdColony ad id.
    std::string key;
    // Which show of `key` this is (the SDK's show serial), so that a close meant for one
    // show never reaches a later show of the same placement.
    std::uint64_t show = 0;
    // What a rewarded ad pays when it is watched to its end ("1 coins"); empty when the
    // network names no reward (interstitials, Unity's videos, whose reward is the game's).
    std::string reward;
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

// A reward as the card names it: "1 coins", "2.5 gems" (whole amounts without decimals).
[[nodiscard]] std::string describe_reward(double amount, const std::string& label);

// Lays `banner` out on a screen of `screen_width` x `screen_height` points (y down).
[[nodiscard]] AdBannerRect place_banner(const ShownBanner& banner, int screen_width, int screen_height);

// Every full-screen ad that the registered SDKs have on screen now (main thread).
[[nodiscard]] std::vector<AdOverlay> visible_overlays(const ServiceRegistry& services);
// The viewer closes `overlay` before its end, as with the ad's close mark (main thread).
// The ad leaves the screen at once; its network's close callbacks follow at the next drain
// of the main-thread queue, as the ad's own end would give them (AdMob on_closed, Unity the
// show completion SKIPPED, AppLovin hidden, Chartboost dismiss then close, AdColony
// closed). Its own pending end and a reward not yet paid never arrive: closing a rewarded
// ad early forfeits the reward. False, with nothing changed, when the ad is not open any
// more (closed, destroyed, a later show of the same key) or no registered SDK knows it.
bool close_overlay(ServiceRegistry& services, const AdOverlay& overlay);
// Every banner that the registered SDKs show now, laid out on the given screen.
[[nodiscard]] std::vector<AdBannerRect> visible_banners(const ServiceRegistry& services, int screen_width,
                                                        int screen_height);

}  // namespace convoy
