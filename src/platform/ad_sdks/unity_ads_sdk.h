#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/sdk_call.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

class Engine;
class SimCore;
struct AdSlot;

// --- Simulated Unity Ads: start-up, metadata, placements (load, ready, show), banner. ---
// Reached as an engine service: engine.services().set<UnityAdsSdk>(...). Main thread only.
// Receivers are copied when handed over; capture handles (Ref), not raw pointers, to
// anything that can die before the callback.

enum class UnityAdsInitializationError { kInternalError, kInvalidArgument, kAdBlockerDetected };
enum class UnityAdsLoadError { kInitializeFailed, kInternalError, kInvalidArgument, kNoFill, kTimeout };
enum class UnityAdsShowError {
    kNotInitialized,
    kNotReady,
    kVideoPlayerError,
    kInvalidArgument,
    kNoConnection,
    kAlreadyShowing,
    kInternalError
};
enum class UnityAdsShowCompletionState { kSkipped, kCompleted, kUnknown };
enum class UnityBannerPosition {
    kTopLeft,
    kTopCenter,
    kTopRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight,
    kCenter
};

// The names the network gives them ("NO_FILL", "COMPLETED").
[[nodiscard]] const char* to_string(UnityAdsInitializationError error);
[[nodiscard]] const char* to_string(UnityAdsLoadError error);
[[nodiscard]] const char* to_string(UnityAdsShowError error);
[[nodiscard]] const char* to_string(UnityAdsShowCompletionState state);

struct UnityAdsInitializationReceiver {
    std::function<void()> on_initialization_complete;
    std::function<void(UnityAdsInitializationError, const std::string& message)> on_initialization_failed;
};
struct UnityAdsLoadReceiver {
    std::function<void(const std::string& placement)> on_ad_loaded;
    std::function<void(const std::string& placement, UnityAdsLoadError, const std::string& message)>
        on_failed_to_load;
};
struct UnityAdsShowReceiver {
    std::function<void(const std::string& placement, UnityAdsShowError, const std::string& message)>
        on_show_failure;
    std::function<void(const std::string& placement)> on_show_start;
    std::function<void(const std::string& placement)> on_show_click;
    std::function<void(const std::string& placement, UnityAdsShowCompletionState)> on_show_complete;
};

// The outcome of a banner load (the banner load options' callbacks).
struct UnityBannerLoadReceiver {
    std::function<void()> on_loaded;
    std::function<void(const std::string& message)> on_error;
};

// A metadata record: a category ("gdpr") with key and value entries.
struct UnityMetaData {
    std::string category;
    std::map<std::string, std::string> entries;
    void set(const std::string& key, const std::string& value) { entries[key] = value; }
};

class UnityAdsSdk {
public:
    UnityAdsSdk(Engine& engine, SimOptions options);
    ~UnityAdsSdk();
    UnityAdsSdk(const UnityAdsSdk&) = delete;
    UnityAdsSdk& operator=(const UnityAdsSdk&) = delete;

    void initialize(const std::string& game_id, bool test_mode, bool per_placement_load,
                    UnityAdsInitializationReceiver receiver);
    [[nodiscard]] bool is_initialized() const { return initialized_; }
    void set_metadata(const UnityMetaData& metadata);
    // The metadata records received, in order.
    [[nodiscard]] const std::vector<UnityMetaData>& metadata() const { return metadata_; }

    // Loads a placement. Before start-up has completed the load fails (kInitializeFailed).
    void load(const std::string& placement, UnityAdsLoadReceiver receiver);
    [[nodiscard]] bool is_ready(const std::string& placement) const;
    // The placement's loaded ad expired before it was shown (until its next load).
    [[nodiscard]] bool is_expired(const std::string& placement) const;
    // Shows a ready placement (used up by the show); otherwise the show fails (kNotReady).
    void show(const std::string& placement, UnityAdsShowReceiver receiver);

    void banner_set_position(UnityBannerPosition position);
    // Loads the banner; `receiver` hears the outcome (before start-up: an error at once).
    void banner_load(const std::string& placement, UnityBannerLoadReceiver receiver = {});
    [[nodiscard]] bool banner_is_loaded() const;
    void banner_show(const std::string& placement);
    // Hides the banner without destroying it.
    void banner_hide();

    // "initialize" (game_id, test_mode, per_placement_load), "metadata" (category,
    // "entry.<key>"), "load", "show" (placement), "banner.position", "banner.load",
    // "banner.show", "banner.hide".
    [[nodiscard]] const std::vector<SdkCall>& calls() const;
    // What the network did (SimCore::tally), by placement: "<placement>.load", ".fill",
    // ".fail", ".show", ".expire", ".refused" (a show of a placement not ready); the banner as "banner.load",
    // ".fill", ".fail". A loaded placement expires (is no longer ready) expire_seconds after its fill.
    [[nodiscard]] const std::map<std::string, int>& tallies() const;

    // --- Scripted mode (false when the step does not apply; callbacks at the next drain).
    bool complete_start();
    bool fail_start(UnityAdsInitializationError error = UnityAdsInitializationError::kInternalError,
                    const std::string& message = "Initialization failed");
    bool fill(const std::string& placement);
    bool fail(const std::string& placement, UnityAdsLoadError error = UnityAdsLoadError::kNoFill,
              const std::string& message = "No fill");
    // The loaded placement expires: not ready any more, without a callback.
    bool expire(const std::string& placement);
    bool fill_banner();
    bool fail_banner();
    // The shown placement starts playing (on_show_start).
    bool start_show(const std::string& placement);
    bool click(const std::string& placement);
    bool complete_show(const std::string& placement,
                       UnityAdsShowCompletionState state = UnityAdsShowCompletionState::kCompleted);
    bool fail_show(const std::string& placement,
                   UnityAdsShowError error = UnityAdsShowError::kVideoPlayerError,
                   const std::string& message = "Video player error");

    // --- Both modes: the viewer closes the shown placement `overlay` names before its end.
    // The show completes as SKIPPED at the next drain, and its own COMPLETED end never
    // arrives. False when that show is not open (any more).
    bool close_by_user(const AdOverlay& overlay);

    [[nodiscard]] std::vector<AdOverlay> overlays() const;
    [[nodiscard]] std::vector<ShownBanner> banners() const;

private:
    AdSlot& slot(const std::string& placement);
    void finish_start(bool ok, UnityAdsInitializationError error, const std::string& message);
    void finish_load(const std::string& placement, std::uint64_t serial, bool filled, UnityAdsLoadError error,
                     const std::string& message);
    void finish_open(const std::string& placement, std::uint64_t serial);
    void finish_complete(const std::string& placement, std::uint64_t serial,
                         UnityAdsShowCompletionState state);
    void finish_banner(std::uint64_t serial, bool filled, const std::string& message);

    std::shared_ptr<SimCore> core_;
    std::map<std::string, AdSlot> slots_;
    std::map<std::string, UnityAdsLoadReceiver> load_receivers_;
    std::map<std::string, UnityAdsShowReceiver> show_receivers_;
    UnityAdsInitializationReceiver init_receiver_;
    std::vector<UnityMetaData> metadata_;
    bool start_pending_ = false;
    bool initialized_ = false;
    std::string banner_placement_;
    std::unique_ptr<AdSlot> banner_;
    UnityBannerLoadReceiver banner_receiver_;
    UnityBannerPosition banner_position_ = UnityBannerPosition::kBottomCenter;
};

}  // namespace convoy
