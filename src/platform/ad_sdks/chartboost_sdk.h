#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/sdk_call.h"
#include "platform/ad_sdks/sdk_event.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

class Engine;
class SimCore;
struct AdSlot;

// --- Simulated Chartboost: creation with app id and signature, data-use consent,
// interstitials cached and shown at a location, automatic caching, nineteen delegates. ---
// Reached as an engine service: engine.services().set<ChartboostSdk>(...). Main thread only.

// The network's predefined location.
inline constexpr const char* kChartboostDefaultLocation = "Default";

enum class ChartboostGdprConsent { kBehavioral, kNonBehavioral };
enum class ChartboostCcpaConsent { kOptInSale, kOptOutSale };
enum class ChartboostImpressionError {
    kInternal,
    kNoAdFound,
    kNetworkFailure,
    kTooManyConnections,
    kNoHostActivity
};
enum class ChartboostClickError { kUriInvalid, kUriUnrecognized, kAgeGateFailure, kInternal };

[[nodiscard]] const char* to_string(ChartboostImpressionError error);
[[nodiscard]] const char* to_string(ChartboostClickError error);

// The nineteen delegate calls, in the order listeners bind them.
struct ChartboostDelegates {
    SdkEvent<bool> did_initialize;
    SdkEvent<const std::string&, ChartboostImpressionError> did_fail_to_load_interstitial;
    SdkEvent<const std::string&> did_dismiss_interstitial;
    SdkEvent<const std::string&> did_close_interstitial;
    SdkEvent<const std::string&> did_click_interstitial;
    SdkEvent<const std::string&> did_cache_interstitial;
    SdkQuestion<const std::string&> should_display_interstitial;
    SdkEvent<const std::string&> did_display_interstitial;
    SdkEvent<const std::string&, ChartboostClickError> did_fail_to_record_click;
    SdkEvent<const std::string&, ChartboostImpressionError> did_fail_to_load_rewarded_video;
    SdkEvent<const std::string&> did_dismiss_rewarded_video;
    SdkEvent<const std::string&> did_close_rewarded_video;
    SdkEvent<const std::string&> did_click_rewarded_video;
    SdkEvent<const std::string&> did_cache_rewarded_video;
    SdkQuestion<const std::string&> should_display_rewarded_video;
    SdkEvent<const std::string&, int> did_complete_rewarded_video;
    SdkEvent<const std::string&> did_display_rewarded_video;
    SdkEvent<> did_pause_click_for_confirmation;
    SdkEvent<const std::string&> will_display_video;
};

class ChartboostSdk {
public:
    ChartboostSdk(Engine& engine, SimOptions options);
    ~ChartboostSdk();
    ChartboostSdk(const ChartboostSdk&) = delete;
    ChartboostSdk& operator=(const ChartboostSdk&) = delete;

    // Creates (starts) the SDK; did_initialize follows. The signature is kept in memory
    // only: records carry its length.
    void create(const std::string& app_id, const std::string& app_signature);
    [[nodiscard]] bool created() const { return created_; }
    void add_data_use_consent(ChartboostGdprConsent consent);
    void add_data_use_consent(ChartboostCcpaConsent consent);

    void cache_interstitial(const std::string& location);
    [[nodiscard]] bool has_interstitial(const std::string& location) const;
    // A cache of `location` is waiting for its outcome.
    [[nodiscard]] bool is_caching(const std::string& location) const;
    // The interstitial cached at `location` expired before it was shown (until the next cache).
    [[nodiscard]] bool is_expired(const std::string& location) const;
    // Shows a cached interstitial once every should-display handler agrees; one that is not
    // cached fails to load (kNoAdFound).
    void show_interstitial(const std::string& location);
    // While on, a dismissed interstitial is cached again at its location.
    void set_auto_cache_ads(bool on);
    [[nodiscard]] bool auto_cache_ads() const { return auto_cache_; }

    [[nodiscard]] ChartboostDelegates& delegates() { return delegates_; }

    // "create" (app_id, signature_length), "consent.gdpr" (value: behavioral,
    // non_behavioral), "consent.ccpa" (value: opt_in_sale, opt_out_sale),
    // "interstitial.cache", "interstitial.show" (location), "auto_cache" (on).
    [[nodiscard]] const std::vector<SdkCall>& calls() const;
    // What the network did (SimCore::tally): "interstitial.load" for each cache it started
    // (automatic caching included), ".fill", ".fail", ".show", ".expire", ".refused" (a
    // show with nothing cached). A cached
    // interstitial expires (is no longer cached) expire_seconds after it arrived.
    [[nodiscard]] const std::map<std::string, int>& tallies() const;

    // --- Scripted mode (false when the step does not apply; callbacks at the next drain).
    bool complete_start(bool status = true);
    bool fill(const std::string& location);
    bool fail(const std::string& location,
              ChartboostImpressionError error = ChartboostImpressionError::kNoAdFound);
    bool click(const std::string& location);
    // The shown interstitial is dismissed, then closed (both delegates, in that order).
    bool dismiss(const std::string& location);
    // Any delegate call the test stages (rewarded videos, click errors), at the next drain.
    void stage(std::function<void(ChartboostDelegates&)> call);

    // --- Both modes: the viewer closes the shown interstitial at the location `overlay`
    // names before its end: dismiss then close at the next drain (and the automatic cache),
    // and its own dismissal never arrives. False when that show is not open (any more).
    bool close_by_user(const AdOverlay& overlay);

    [[nodiscard]] std::vector<AdOverlay> overlays() const;
    [[nodiscard]] std::vector<ShownBanner> banners() const { return {}; }

private:
    AdSlot& slot(const std::string& location);
    void start_cache(const std::string& location);
    void finish_cache(const std::string& location, std::uint64_t serial, bool filled,
                      ChartboostImpressionError error);
    void finish_display(const std::string& location, std::uint64_t serial);
    void finish_dismiss(const std::string& location, std::uint64_t serial);
    // What a dismissed interstitial gives: the two delegate calls and the automatic cache.
    void dismissed(const std::string& location);

    std::shared_ptr<SimCore> core_;
    ChartboostDelegates delegates_;
    std::map<std::string, AdSlot> slots_;
    std::string app_signature_;
    bool created_ = false;
    bool start_pending_ = false;
    bool auto_cache_ = false;
};

}  // namespace convoy
