/*
 * Gives a front end one view of the ads of five networks: what is on screen, where it goes and how
 * to close it. visible_overlays() and visible_banners() walk the registered SDKs in a fixed order
 * and join their lists. close_overlay() goes the other way and hands an overlay back to the SDK
 * named in its `network`. Nothing is kept between calls, so a list is only a snapshot.
 */
#include "platform/ad_sdks/ad_surface.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/engine/services.h"

namespace convoy {

AdBannerRect place_banner(const ShownBanner& banner, int screen_width, int screen_height) {
    AdBannerRect rect{banner.network, banner.format, banner.anchor, 0, 0, banner.width, banner.height};
    // Relies on the order of ScreenAnchor, three to a row from the top: kBottomCenter is 7, so
    // column 1 and row 2. Reordering the enumerators would move banners.
    const int column = static_cast<int>(banner.anchor) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(banner.anchor) / 3;     // 0 top, 1 centre, 2 bottom
    // A 320 x 50 banner at the bottom centre of a 1280 x 720 screen gets x 480 and y 670.
    rect.x = column == 0 ? 0 : column == 1 ? (screen_width - banner.width) / 2 : screen_width - banner.width;
    rect.y = row == 0 ? 0 : row == 1 ? (screen_height - banner.height) / 2 : screen_height - banner.height;
    return rect;
}

std::string describe_reward(double amount, const std::string& label) {
    // Whole amounts without decimals, others with at most two (snprintf cuts what would
    // not fit).
    char text[48];
    std::snprintf(text, sizeof text, amount == std::floor(amount) ? "%.0f" : "%.2f", amount);
    std::string number = text;
    // Only a number with a point is trimmed, or 10 would become 1. "2.50" becomes "2.5", and
    // 3.001, printed as "3.00", ends as "3".
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0') {
            number.pop_back();
        }
        if (number.back() == '.') {
            number.pop_back();
        }
    }
    return number + " " + label;
}

namespace {

template <typename Sdk, typename Visit>
void with(const ServiceRegistry& services, Visit visit) {
    if (const Sdk* sdk = services.find<Sdk>()) {
        visit(*sdk);
    }
}

// `visit` is instantiated for each SDK type, so it has to be generic. A network added here also
// needs a branch in close_overlay(), or its ads would be listed but could not be closed.
template <typename Visit>
void each_sdk(const ServiceRegistry& services, Visit visit) {
    with<AdmobSdk>(services, visit);
    with<UnityAdsSdk>(services, visit);
    with<AppLovinSdk>(services, visit);
    with<ChartboostSdk>(services, visit);
    with<AdColonySdk>(services, visit);
}

}  // namespace

std::vector<AdOverlay> visible_overlays(const ServiceRegistry& services) {
    std::vector<AdOverlay> out;
    each_sdk(services, [&](const auto& sdk) {
        for (auto& overlay : sdk.overlays()) {
            out.push_back(std::move(overlay));
        }
    });
    return out;
}

namespace {

template <typename Sdk>
bool close_with(ServiceRegistry& services, const AdOverlay& overlay) {
    Sdk* sdk = services.find<Sdk>();
    // An SDK that is not registered counts as a refusal, like an overlay the SDK turns down.
    return sdk != nullptr && sdk->close_by_user(overlay);
}

}  // namespace

bool close_overlay(ServiceRegistry& services, const AdOverlay& overlay) {
    // These names must match what each SDK writes into AdOverlay::network.
    if (overlay.network == "admob") {
        return close_with<AdmobSdk>(services, overlay);
    }
    if (overlay.network == "unity") {
        return close_with<UnityAdsSdk>(services, overlay);
    }
    if (overlay.network == "applovin") {
        return close_with<AppLovinSdk>(services, overlay);
    }
    if (overlay.network == "chartboost") {
        return close_with<ChartboostSdk>(services, overlay);
    }
    if (overlay.network == "adcolony") {
        return close_with<AdColonySdk>(services, overlay);
    }
    return false;
}

std::vector<AdBannerRect> visible_banners(const ServiceRegistry& services, int screen_width,
                                          int screen_height) {
    std::vector<AdBannerRect> out;
    each_sdk(services, [&](const auto& sdk) {
        for (const auto& banner : sdk.banners()) {
            out.push_back(place_banner(banner, screen_width, screen_height));
        }
    });
    return out;
}

}  // namespace convoy
