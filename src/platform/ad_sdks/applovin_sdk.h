#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/sdk_call.h"
#include "platform/ad_sdks/sdk_event.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

class Engine;
class SimCore;
struct AdSlot;

// --- Simulated AppLovin MAX: key, start-up, consent, banners, medium rectangles,
// interstitials and rewarded ads by ad unit id, and its nineteen network-wide callbacks. ---
// Reached as an engine service: engine.services().set<AppLovinSdk>(...). Main thread only.

enum class MaxAdPosition {
    kTopLeft,
    kTopCenter,
    kTopRight,
    kCentered,
    kCenterLeft,
    kCenterRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
};
enum class MaxConsentDialogState { kUnknown, kApplies, kDoesNotApply };
enum class MaxFormat { kBanner, kMrec, kInterstitial, kRewarded };

struct MaxSdkConfiguration {
    MaxConsentDialogState consent_dialog_state = MaxConsentDialogState::kUnknown;
};
struct MaxAdInfo {
    std::string ad_unit_id;
    std::string network_name = "simulated";
    double revenue = 0.0;
};
struct MaxErrorInfo {
    int code = 204;
    std::string message = "No fill";
};
struct MaxReward {
    std::string label = "coins";
    int amount = 1;
};
struct MaxColor {
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 1.0F;
};

// The nineteen network-wide callbacks, in the order listeners bind them.
struct MaxCallbacks {
    SdkEvent<const MaxSdkConfiguration&> on_sdk_initialized;
    SdkEvent<const std::string&, const MaxAdInfo&> on_banner_loaded;
    SdkEvent<const std::string&, const MaxErrorInfo&> on_banner_load_failed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_mrec_loaded;
    SdkEvent<const std::string&, const MaxErrorInfo&> on_mrec_load_failed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_interstitial_loaded;
    SdkEvent<const std::string&, const MaxErrorInfo&> on_interstitial_load_failed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_interstitial_displayed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_interstitial_clicked;
    SdkEvent<const std::string&, const MaxAdInfo&> on_interstitial_hidden;
    SdkEvent<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> on_interstitial_display_failed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_rewarded_loaded;
    SdkEvent<const std::string&, const MaxErrorInfo&> on_rewarded_load_failed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_rewarded_displayed;
    SdkEvent<const std::string&, const MaxAdInfo&> on_rewarded_clicked;
    SdkEvent<const std::string&, const MaxAdInfo&> on_rewarded_revenue_paid;
    SdkEvent<const std::string&, const MaxAdInfo&> on_rewarded_hidden;
    SdkEvent<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> on_rewarded_display_failed;
    SdkEvent<const std::string&, const MaxReward&, const MaxAdInfo&> on_rewarded_received_reward;
};

class AppLovinSdk {
public:
    AppLovinSdk(Engine& engine, SimOptions options);
    ~AppLovinSdk();
    AppLovinSdk(const AppLovinSdk&) = delete;
    AppLovinSdk& operator=(const AppLovinSdk&) = delete;

    // The key is kept in memory only; records and logs carry its length, never the key.
    void set_sdk_key(const std::string& key);
    [[nodiscard]] bool sdk_key_matches(const std::string& key) const { return key == sdk_key_; }
    // Starts the SDK; on_sdk_initialized follows (scripted: when the test says so).
    void initialize();
    [[nodiscard]] bool is_initialized() const { return initialized_; }
    // Valid once initialised; kUnknown before.
    [[nodiscard]] MaxSdkConfiguration configuration() const;
    void set_has_user_consent(bool consent);
    // Empty until set.
    [[nodiscard]] const std::vector<bool>& user_consents() const { return consents_; }

    // A banner or medium rectangle starts loading when created.
    void create_banner(const std::string& unit_id, MaxAdPosition position);
    void set_banner_extra_parameter(const std::string& unit_id, const std::string& key,
                                    const std::string& value);
    void set_banner_background_color(const std::string& unit_id, MaxColor color);
    void show_banner(const std::string& unit_id);
    void hide_banner(const std::string& unit_id);
    void destroy_banner(const std::string& unit_id);
    void create_mrec(const std::string& unit_id, MaxAdPosition position);
    void show_mrec(const std::string& unit_id);
    void hide_mrec(const std::string& unit_id);
    void destroy_mrec(const std::string& unit_id);

    void load_interstitial(const std::string& unit_id);
    [[nodiscard]] bool is_interstitial_ready(const std::string& unit_id) const;
    // The loaded interstitial or rewarded ad of `unit_id` expired before it was shown (until
    // its next load).
    [[nodiscard]] bool is_expired(MaxFormat format, const std::string& unit_id) const;
    void show_interstitial(const std::string& unit_id);
    void load_rewarded_ad(const std::string& unit_id);
    [[nodiscard]] bool is_rewarded_ad_ready(const std::string& unit_id) const;
    void show_rewarded_ad(const std::string& unit_id);

    [[nodiscard]] MaxCallbacks& callbacks() { return callbacks_; }

    // "set_sdk_key" (length), "initialize", "set_has_user_consent" (consent), "banner.create"
    // (unit_id, position), "banner.extra" (unit_id, key, value), "banner.color" (r, g, b, a),
    // "banner.show", "banner.hide", "banner.destroy", the same for "mrec", and
    // "interstitial.load"/"interstitial.show", "rewarded.load"/"rewarded.show".
    [[nodiscard]] const std::vector<SdkCall>& calls() const;
    // What the network did (SimCore::tally): "banner.load", ".fill", ".fail", the same for
    // "mrec", "interstitial" and "rewarded" (with ".show", ".expire" and ".refused", a show
    // of an ad not ready). A loaded
    // interstitial or rewarded ad expires (is no longer ready) expire_seconds after its fill.
    [[nodiscard]] const std::map<std::string, int>& tallies() const;

    // --- Scripted mode (false when the step does not apply; callbacks at the next drain).
    // The consent-dialog state the configuration reports (also in realistic mode).
    void set_consent_dialog_state(MaxConsentDialogState state) { dialog_state_ = state; }
    bool complete_start();
    bool fill(MaxFormat format, const std::string& unit_id);
    bool fail(MaxFormat format, const std::string& unit_id, MaxErrorInfo error = {});
    // Interstitial or rewarded: the shown ad is displayed, clicked, hidden, or fails.
    bool display(MaxFormat format, const std::string& unit_id);
    bool click(MaxFormat format, const std::string& unit_id);
    bool hide(MaxFormat format, const std::string& unit_id);
    bool fail_display(MaxFormat format, const std::string& unit_id,
                      MaxErrorInfo error = {-23, "Display failed"});
    bool reward(const std::string& unit_id, MaxReward reward = {});
    bool pay_revenue(const std::string& unit_id);
    // The loaded interstitial or rewarded ad expires: not ready any more, without a callback.
    bool expire(MaxFormat format, const std::string& unit_id);

    // --- Both modes: the viewer closes the shown interstitial or rewarded ad `overlay`
    // names (format and ad unit id) before its end: hidden at the next drain, and neither
    // its own hidden nor its reward later. False when that show is not open (any more).
    bool close_by_user(const AdOverlay& overlay);

    [[nodiscard]] std::vector<AdOverlay> overlays() const;
    [[nodiscard]] std::vector<ShownBanner> banners() const;

private:
    // Orders (format, ad unit id) keys as std::pair does, and finds them by a borrowed id,
    // so that the per-frame readiness and expiry checks copy no string.
    struct SlotKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.first != b.first) {
                return a.first < b.first;
            }
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    struct View {
        MaxAdPosition position = MaxAdPosition::kTopCenter;
        bool created = false;
    };
    AdSlot& slot(MaxFormat format, const std::string& unit_id);
    [[nodiscard]] const AdSlot* find_slot(MaxFormat format, const std::string& unit_id) const;
    void start_load(MaxFormat format, const std::string& unit_id);
    void finish_load(MaxFormat format, const std::string& unit_id, std::uint64_t serial, bool filled,
                     const MaxErrorInfo& error);
    void start_show(MaxFormat format, const std::string& unit_id);
    void finish_display(MaxFormat format, const std::string& unit_id, std::uint64_t serial);
    void finish_hide(MaxFormat format, const std::string& unit_id, std::uint64_t serial);
    void finish_expire(MaxFormat format, const std::string& unit_id, std::uint64_t serial);
    void create_view(MaxFormat format, const std::string& unit_id, MaxAdPosition position);
    void set_visible(MaxFormat format, const std::string& unit_id, bool visible, const char* what);
    void destroy_view(MaxFormat format, const std::string& unit_id);

    std::shared_ptr<SimCore> core_;
    MaxCallbacks callbacks_;
    std::map<std::pair<MaxFormat, std::string>, AdSlot, SlotKeyLess> slots_;
    std::map<std::pair<MaxFormat, std::string>, View> views_;
    std::string sdk_key_;
    std::vector<bool> consents_;
    MaxConsentDialogState dialog_state_ = MaxConsentDialogState::kUnknown;
    bool start_pending_ = false;
    bool initialized_ = false;
};

}  // namespace convoy
