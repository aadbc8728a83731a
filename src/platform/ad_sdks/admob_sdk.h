#pragma once

#include <cstdint>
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
class SceneObject;
class SimCore;

// --- Simulated AdMob: start-up, banner views, interstitials, rewarded ads, native ads. ---
// Reached as an engine service: engine.services().set<AdmobSdk>(...). Main thread only.

enum class AdmobAdPosition { kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCenter };

// A banner's size in points.
struct AdmobAdSize {
    int width = 320;
    int height = 50;
};

// What travels with a load: extras such as "npa" = "1" (non-personalised ads).
struct AdmobRequest {
    std::map<std::string, std::string> extras;
};

struct AdmobReward {
    std::string type;
    double amount = 0.0;
};

// The start-up status handed to the completion callback.
struct AdmobInitStatus {
    std::string text;  // "Ready" in the simulation
};

enum class AdmobFormat { kBanner, kInterstitial, kRewarded, kNative };

// What every AdMob ad object shares. Events are delivered on the main thread; none arrives
// after destroy(). A loaded interstitial or rewarded ad expires (is no longer loaded) after
// the simulation's expire_seconds.
class AdmobAd : public std::enable_shared_from_this<AdmobAd> {
public:
    AdmobAd(std::weak_ptr<SimCore> core, AdmobFormat format, std::string unit_id, std::string id);
    virtual ~AdmobAd() = default;
    AdmobAd(const AdmobAd&) = delete;
    AdmobAd& operator=(const AdmobAd&) = delete;

    [[nodiscard]] AdmobFormat format() const { return format_; }
    [[nodiscard]] const std::string& unit_id() const { return unit_id_; }
    [[nodiscard]] const std::string& id() const { return id_; }
    // The latest load filled (and the ad has not been shown since, for full-screen ads).
    [[nodiscard]] bool is_loaded() const { return loaded_; }
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    // The latest loaded ad expired before it was shown (until the next load).
    [[nodiscard]] bool expired() const { return expired_; }
    // A load is waiting for its outcome.
    [[nodiscard]] bool load_pending() const { return load_pending_; }
    // The full-screen ad is open on screen.
    [[nodiscard]] bool open() const { return open_; }
    // The request of the latest load.
    [[nodiscard]] const AdmobRequest& last_request() const { return request_; }

    SdkEvent<> on_loaded;
    SdkEvent<const std::string&> on_failed_to_load;  // error message
    SdkEvent<> on_opening;
    SdkEvent<> on_closed;
    SdkEvent<> on_leaving_application;

protected:
    friend class AdmobSdk;
    void start_load(const AdmobRequest& request);
    void start_show();
    void mark_destroyed();
    // Scripted and realistic outcomes end here (main thread).
    void finish_load(std::uint64_t serial, bool filled, const std::string& message);
    void finish_open(std::uint64_t serial);
    void finish_close(std::uint64_t serial);
    void finish_leave();
    // The loaded ad of load `serial` has expired: it is no longer loaded.
    void finish_expire(std::uint64_t serial);
    // The viewer closes the open full-screen ad of show `serial`; on_closed follows at the
    // next drain. False when that show is not open.
    bool close_early(std::uint64_t serial);
    // Posts `step` to run on this ad at the next drain (scripted) or after `delay` seconds.
    void schedule(double delay, std::function<void(AdmobAd&)> step);
    // Posts `step` to run on this ad at the next drain in either mode.
    void post(std::function<void(AdmobAd&)> step);
    void record(const std::string& what, std::map<std::string, std::string> args = {});
    [[nodiscard]] const char* kind() const;
    [[nodiscard]] std::shared_ptr<SimCore> core() const { return core_.lock(); }

    std::weak_ptr<SimCore> core_;
    AdmobFormat format_;
    std::string unit_id_;
    std::string id_;
    AdmobRequest request_;
    bool loaded_ = false;
    bool load_pending_ = false;
    bool show_pending_ = false;
    bool open_ = false;
    bool destroyed_ = false;
    bool expired_ = false;
    std::uint64_t load_serial_ = 0;
    std::uint64_t show_serial_ = 0;
    double opened_at_ = 0.0;  // real seconds
};

class AdmobBannerView final : public AdmobAd {
public:
    AdmobBannerView(std::weak_ptr<SimCore> core, std::string unit_id, std::string id, AdmobAdSize size,
                    AdmobAdPosition position);
    void load(const AdmobRequest& request);
    // A banner view is visible from its creation until hidden; it draws once loaded.
    void show();
    void hide();
    void destroy();
    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] AdmobAdSize size() const { return size_; }
    [[nodiscard]] AdmobAdPosition position() const { return position_; }

private:
    AdmobAdSize size_;
    AdmobAdPosition position_;
    bool visible_ = true;
};

class AdmobInterstitial final : public AdmobAd {
public:
    AdmobInterstitial(std::weak_ptr<SimCore> core, std::string unit_id, std::string id);
    void load(const AdmobRequest& request);
    // Shows a loaded ad; an ad that is not loaded shows nothing (recorded).
    void show();
    void destroy();
};

class AdmobRewardedAd final : public AdmobAd {
public:
    AdmobRewardedAd(std::weak_ptr<SimCore> core, std::string unit_id, std::string id);
    void load(const AdmobRequest& request);
    // Shows a loaded ad; one that is not loaded fails to show with a message.
    void show();
    void destroy();

    SdkEvent<const std::string&> on_failed_to_show;
    SdkEvent<const AdmobReward&> on_user_earned_reward;

private:
    friend class AdmobSdk;
    friend class AdmobAd;
    void finish_reward(std::uint64_t serial, const AdmobReward& reward);
    void finish_fail_show(const std::string& message);
};

// A loaded native ad: parts for the game's own panel, and the views registered on it.
class AdmobNativeAd {
public:
    AdmobNativeAd(std::string icon_image, std::string adchoices_image, std::string headline,
                  std::string call_to_action, std::string advertiser);
    // Images are named by their content id ("admob-native-icon-1").
    [[nodiscard]] const std::string& icon_image() const { return icon_image_; }
    [[nodiscard]] const std::string& adchoices_image() const { return adchoices_image_; }
    [[nodiscard]] const std::string& headline_text() const { return headline_; }
    [[nodiscard]] const std::string& call_to_action_text() const { return call_to_action_; }
    [[nodiscard]] const std::string& advertiser_text() const { return advertiser_; }

    // Registers a scene object as one part's view; false for a null object.
    bool register_icon_view(const SceneObject* object);
    bool register_adchoices_view(const SceneObject* object);
    bool register_headline_view(const SceneObject* object);
    bool register_call_to_action_view(const SceneObject* object);
    bool register_advertiser_view(const SceneObject* object);
    // (part, object name) in registration order: "icon", "adchoices", "headline",
    // "call_to_action", "advertiser".
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& registered_views() const {
        return registered_;
    }

private:
    bool register_view(const char* part, const SceneObject* object);
    std::string icon_image_;
    std::string adchoices_image_;
    std::string headline_;
    std::string call_to_action_;
    std::string advertiser_;
    std::vector<std::pair<std::string, std::string>> registered_;
};

// Loads native ads for one ad unit.
class AdmobAdLoader final : public AdmobAd {
public:
    AdmobAdLoader(std::weak_ptr<SimCore> core, std::string unit_id, std::string id);
    void load(const AdmobRequest& request);
    // The ad of the latest filled load; null before.
    [[nodiscard]] std::shared_ptr<AdmobNativeAd> native_ad() const { return native_; }

    // The shared pointer is shared by the loader and whoever keeps the ad (the panel).
    SdkEvent<const std::shared_ptr<AdmobNativeAd>&> on_native_ad_loaded;

private:
    friend class AdmobSdk;
    friend class AdmobAd;
    void finish_native(std::uint64_t serial, bool filled, const std::string& message);
    std::shared_ptr<AdmobNativeAd> native_;
    int served_ = 0;
};

class AdmobSdk {
public:
    AdmobSdk(Engine& engine, SimOptions options);
    ~AdmobSdk();
    AdmobSdk(const AdmobSdk&) = delete;
    AdmobSdk& operator=(const AdmobSdk&) = delete;

    // Starts the SDK; `on_complete` runs once on the main thread when start-up is done
    // (scripted: when the test calls complete_start).
    void initialize(std::function<void(const AdmobInitStatus&)> on_complete);
    [[nodiscard]] bool initialized() const { return initialized_; }

    // Ad objects are shared by the caller (their owner) and the SDK, which keeps only weak
    // references to them for its records and its surface.
    [[nodiscard]] std::shared_ptr<AdmobBannerView> create_banner_view(const std::string& unit_id,
                                                                      AdmobAdSize size,
                                                                      AdmobAdPosition position);
    [[nodiscard]] std::shared_ptr<AdmobInterstitial> create_interstitial(const std::string& unit_id);
    [[nodiscard]] std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string& unit_id);
    [[nodiscard]] std::shared_ptr<AdmobAdLoader> create_native_ad_loader(const std::string& unit_id);

    // What the SDK was asked: "initialize", "banner.create" (unit_id, width, height,
    // position), "banner.load" (id, unit_id, extras as "extra.<key>"), "banner.show",
    // "banner.hide", "banner.destroy", and the same for "interstitial", "rewarded",
    // "native".
    [[nodiscard]] const std::vector<SdkCall>& calls() const;
    // What the network did (SimCore::tally): "interstitial.load", ".fill", ".fail",
    // ".show", ".expire", ".refused" (a show with nothing valid to show), and the same for
    // "banner" (banner views and medium rectangles), "rewarded" and "native".
    [[nodiscard]] const std::map<std::string, int>& tallies() const;

    // --- Scripted mode: the test decides (callbacks at the next drain). -----------------
    // Each returns false (and changes nothing) when the ad is not in the state the step
    // needs: complete_start without a pending start, fill/fail without a pending load,
    // open without a pending show, close/leave/reward without an open ad.
    bool complete_start(const std::string& status_text = "Ready");
    bool fill(AdmobAd& ad);
    bool fail(AdmobAd& ad, const std::string& message = "No fill");
    bool open(AdmobAd& ad);
    bool close(AdmobAd& ad);
    bool leave_application(AdmobAd& ad);
    bool reward(AdmobRewardedAd& ad, AdmobReward reward = {"coins", 1.0});
    bool fail_show(AdmobRewardedAd& ad, const std::string& message = "Ad failed to show");
    // The loaded ad expires (realistic mode: expire_seconds after its fill): not loaded any
    // more, without a callback, as the network's ads go stale.
    bool expire(AdmobAd& ad);
    // The newest live ad object of a format (for banners the newest view), or null.
    [[nodiscard]] AdmobAd* latest(AdmobFormat format) const;

    // --- Both modes ----------------------------------------------------------------------
    // The viewer closes the shown ad `overlay` names (its id) before its end: on_closed at
    // the next drain, and neither its own close nor its reward later. False when it is not
    // an open AdMob ad (any more).
    bool close_by_user(const AdOverlay& overlay);

    // --- Surface --------------------------------------------------------------------------
    [[nodiscard]] std::vector<AdOverlay> overlays() const;
    [[nodiscard]] std::vector<ShownBanner> banners() const;

private:
    void finish_start(const AdmobInitStatus& status);
    template <typename T>
    std::shared_ptr<T> track(std::shared_ptr<T> ad);
    std::shared_ptr<SimCore> core_;
    std::vector<std::weak_ptr<AdmobAd>> ads_;
    std::function<void(const AdmobInitStatus&)> on_start_;
    bool start_pending_ = false;
    bool initialized_ = false;
};

}  // namespace convoy
