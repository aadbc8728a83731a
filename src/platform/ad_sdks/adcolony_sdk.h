#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/sdk_call.h"
#include "platform/ad_sdks/sdk_event.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

class Engine;
class SimCore;

// --- Simulated AdColony: configuration with app options and zones, full-screen ads and ad
// views by zone, and its fifteen network-wide callbacks. ---
// Reached as an engine service: engine.services().set<AdColonySdk>(...). Main thread only.

enum class AdColonyAdPosition { kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCenter };
enum class AdColonyPrivacyFramework { kGdpr, kCcpa, kCoppa };
enum class AdColonyOrientation { kPortrait, kLandscape, kAll };

struct AdColonyAdSize {
    int width = 320;
    int height = 50;
};
inline constexpr AdColonyAdSize kAdColonyBannerSize{320, 50};
inline constexpr AdColonyAdSize kAdColonyMediumRectangleSize{300, 250};

// App options handed to configure: orientation and, per privacy framework, a consent
// string and whether the framework applies.
struct AdColonyAppOptions {
    AdColonyOrientation orientation = AdColonyOrientation::kAll;
    std::map<AdColonyPrivacyFramework, std::string> consent_strings;
    std::map<AdColonyPrivacyFramework, bool> required;
    void set_privacy_consent_string(AdColonyPrivacyFramework framework, const std::string& value) {
        consent_strings[framework] = value;
    }
    void set_privacy_framework_required(AdColonyPrivacyFramework framework, bool value) {
        required[framework] = value;
    }
};

struct AdColonyAdOptions {
    bool show_pre_popup = false;
    bool show_post_popup = false;
};

struct AdColonyZone {
    std::string identifier;
    int type = 0;
    bool enabled = true;
    bool rewarded = false;
    int views_per_reward = 1;
    int views_until_reward = 1;
    int reward_amount = 0;
    std::string reward_name;
};

// A filled full-screen ad. Shared by whoever holds it (the ad layer) and the callbacks
// that carry it.
struct AdColonyInterstitial {
    std::string id;
    std::string zone_id;
    bool expired = false;
    bool destroyed = false;
    bool open = false;
    bool shown = false;
    double opened_at = 0.0;
};

// A banner-like ad view.
struct AdColonyAdView {
    std::string id;
    std::string zone_id;
    AdColonyAdPosition position = AdColonyAdPosition::kTop;
    AdColonyAdSize size;
    bool loaded = false;
    bool visible = true;  // a loaded view shows until hidden
    bool destroyed = false;
};

using AdColonyAd = std::shared_ptr<AdColonyInterstitial>;
using AdColonyView = std::shared_ptr<AdColonyAdView>;

// The fifteen network-wide callbacks, in the order listeners bind them.
struct AdColonyCallbacks {
    SdkEvent<const std::vector<AdColonyZone>&> on_configuration_completed;
    SdkEvent<const AdColonyAd&> on_request_interstitial;
    SdkEvent<const std::string&> on_request_interstitial_failed_with_zone;
    SdkEvent<const AdColonyAd&> on_opened;
    SdkEvent<const AdColonyAd&> on_closed;
    SdkEvent<const AdColonyAd&> on_expiring;
    SdkEvent<const AdColonyAd&, const std::string&, int> on_iap_opportunity;  // product id, engagement kind
    SdkEvent<const std::string&, bool, const std::string&, int>
        on_reward_granted;  // zone, success, name, amount
    SdkEvent<const std::string&, const std::string&> on_custom_message_received;  // type, message
    SdkEvent<const AdColonyView&> on_ad_view_opened;
    SdkEvent<const AdColonyView&> on_ad_view_loaded;
    SdkEvent<const AdColonyView&> on_ad_view_failed_to_load;
    SdkEvent<const AdColonyView&> on_ad_view_closed;
    SdkEvent<const AdColonyView&> on_ad_view_clicked;
    SdkEvent<const AdColonyView&> on_ad_view_left_application;
};

class AdColonySdk {
public:
    AdColonySdk(Engine& engine, SimOptions options);
    ~AdColonySdk();
    AdColonySdk(const AdColonySdk&) = delete;
    AdColonySdk& operator=(const AdColonySdk&) = delete;

    // Configures the SDK; on_configuration_completed follows with one zone per id.
    void configure(const std::string& app_id, const AdColonyAppOptions& options,
                   const std::vector<std::string>& zones);
    // The app options of the latest configure call.
    [[nodiscard]] const std::optional<AdColonyAppOptions>& app_options() const { return options_; }
    // The network's own setting of which zones pay a reward (the ad layer's rewarded zone).
    void set_zone_rewarded(const std::string& zone_id, bool rewarded);

    void request_interstitial(const std::string& zone_id,
                              std::optional<AdColonyAdOptions> options = std::nullopt);
    // Shows a filled ad that has neither expired nor been shown.
    void show(const AdColonyAd& ad);
    void destroy(const AdColonyAd& ad);
    void request_ad_view(const std::string& zone_id, AdColonyAdSize size, AdColonyAdPosition position,
                         AdColonyAdOptions options = {});
    void show_ad_view(const AdColonyView& view);
    void hide_ad_view(const AdColonyView& view);
    void destroy_ad_view(const AdColonyView& view);

    [[nodiscard]] AdColonyCallbacks& callbacks() { return callbacks_; }

    // "configure" (app_id, zones joined by ",", gdpr_consent, gdpr_required, ...),
    // "interstitial.request" (zone, options: none or "pre=<bool>,post=<bool>"),
    // "interstitial.show", "interstitial.destroy" (id), "view.request" (zone, width, height,
    // position), "view.show", "view.hide", "view.destroy" (id).
    [[nodiscard]] const std::vector<SdkCall>& calls() const;
    // What the network did (SimCore::tally), by zone: "<zone>.load", ".fill", ".fail",
    // ".show", ".expire", ".refused" (a show of an ad that is spent, expired or destroyed);
    // ad views as "view.load", ".fill", ".fail". A filled full-screen ad that has not been
    // shown expires expire_seconds after its fill (on_expiring).
    [[nodiscard]] const std::map<std::string, int>& tallies() const;

    // --- Scripted mode (false when the step does not apply; callbacks at the next drain).
    // Completes the configuration with one zone per configured id, or with `zones`.
    bool complete_configuration(std::optional<std::vector<AdColonyZone>> zones = std::nullopt);
    // The oldest pending full-screen request of the zone fills or fails.
    bool fill(const std::string& zone_id);
    bool fail(const std::string& zone_id);
    bool fill_view(const std::string& zone_id);
    bool fail_view(const std::string& zone_id);
    bool open(const AdColonyAd& ad);
    bool close(const AdColonyAd& ad);
    bool expire(const AdColonyAd& ad);
    bool grant_reward(const std::string& zone_id, bool success = true, const std::string& name = "coins",
                      int amount = 1);
    // Any callback the test stages (purchase opportunities, custom messages, view clicks).
    void stage(std::function<void(AdColonyCallbacks&)> call);

    // --- Both modes: the viewer closes the open ad `overlay` names (its id) before its end:
    // closed at the next drain, and neither its own close nor its zone's reward later.
    // False when that ad is not open (any more).
    bool close_by_user(const AdOverlay& overlay);

    [[nodiscard]] std::vector<AdOverlay> overlays() const;
    [[nodiscard]] std::vector<ShownBanner> banners() const;

private:
    void finish_request(const std::string& zone_id, bool filled);
    void finish_view(const std::string& zone_id, bool filled);
    void finish_close(const AdColonyAd& ad);
    void finish_expire(const AdColonyAd& ad);
    bool take_pending(std::map<std::string, int>& pending, const std::string& zone_id);

    std::shared_ptr<SimCore> core_;
    AdColonyCallbacks callbacks_;
    std::optional<AdColonyAppOptions> options_;
    std::vector<std::string> zones_;
    std::set<std::string> rewarded_zones_;
    std::map<std::string, int> pending_requests_;  // zone -> requests waiting for an outcome
    std::map<std::string, std::vector<AdColonyView>> pending_views_;
    // The SDK keeps every filled ad and view until it is destroyed (ads also until closed).
    std::vector<AdColonyAd> ads_;
    std::vector<AdColonyView> views_;
    bool configure_pending_ = false;
};

}  // namespace convoy
