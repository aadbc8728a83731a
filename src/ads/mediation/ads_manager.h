#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/mediation/mediation_tracker.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/core/connection.h"
#include "platform/core/ref.h"
#include "platform/engine/action.h"
#include "platform/engine/component.h"
#include "platform/engine/timed_sequence.h"

namespace convoy {

class AdmobEvent;
class Engine;
class SceneObject;
class UiImage;
class UiText;
class UnityAdsEventListener;

// Network choices for interstitials and rewarded videos.
enum class Ads_Network : std::int32_t {
    none = 0,
    chartboost = 1,
    Admob = 2,
    Unity = 3,
    adcolony = 4,
    applovin = 5
};
// Network choices for banners.
enum class Banner_Ads_Networks : std::int32_t { none = 0, Admob = 1, Unity = 2, adcolony = 3, applovin = 4 };
// Network choices for medium-rectangle banners.
enum class mRec_Ads_Network : std::int32_t { none = 0, Admob = 1, applovin = 2 };

// The always-reachable page requested once at start-up to learn whether the internet can
// be reached (a connectivity-check endpoint that answers 204 without a body).
inline constexpr const char* kDefaultProbeUrl = "http://connectivitycheck.gstatic.com/generate_204";
// Seconds a connectivity probe may take before it counts as failed.
inline constexpr double kProbeTimeoutSeconds = 5.0;

// The ad layer: one long-lived component on the start-up screen that mediates the five
// ad networks. Other components reach it only through instance(). The first AdsManager of
// a run survives every screen load; a later one destroys its own object on creation.
//
// The networks' SDKs are engine services (AdmobSdk, UnityAdsSdk, AppLovinSdk, ...); an
// operation on a network whose SDK is not registered does nothing. The source is split by
// concern: ads_manager.cpp (access, hooks), ads_startup.cpp, ads_interstitials.cpp,
// ads_rewarded.cpp, ads_banners.cpp, ads_native.cpp, ads_links_and_analytics.cpp,
// ads_teardown.cpp, ads_settings.cpp.
class AdsManager final : public Component {
public:
    // --- Class-wide fields (reset by every new Engine) -----------------------------------
    // The reward hand-off: raised by the listeners when a network grants a reward.
    static Action RewardedVideoComplete;
    // The current AdMob ad objects; each AdMob request replaces its object. The ad layer is
    // their owner; the SDK keeps only weak references (hence shared_ptr).
    static std::shared_ptr<AdmobBannerView> admob_BannerView;
    static std::shared_ptr<AdmobBannerView> admob_MediumRectBannerView;
    static std::shared_ptr<AdmobInterstitial> admob_Interstitial;
    static std::shared_ptr<AdmobRewardedAd> admob_RewardAd;

    // The one ad layer. When there is none it is made from the "Adsmanager" template
    // (which an Engine always has; a layout may replace it) and kept across loads. Writes
    // "instance not created********" or "instance already exist********", always. Null
    // only outside a run (no Engine).
    static AdsManager* instance();
    // Replaces the engine's "Adsmanager" template with a bare ad layer at the defaults.
    static void register_default_template(Engine& engine);
    // Replaces the "Adsmanager" template with an ad layer that `configure` sets up (the
    // same settings as the start-up screen's) before it wakes.
    static void register_template(Engine& engine, std::function<void(AdsManager&)> configure);

    // --- Settings (defaults as a layout without values leaves them) -----------------------
    float sceneLoadDelayTime = 3.0F;  // seconds of scaled time from settled consent to the move
    // Where the move after settled consent goes (SceneLoad): unset, the current screen's
    // plus 1 (the start-up screen's main menu); a layout may name another screen (the
    // executable's --screen N). With `move_after_start_up` off there is no move at all: an ad
    // layer made from the template on a later screen starts the networks and stays there.
    std::optional<int> scene_load_screen;
    bool move_after_start_up = true;
    AdmobAdPosition Admob_BannerPosition = AdmobAdPosition::kTop;
    UnityBannerPosition unity_BannerPosition = UnityBannerPosition::kTopCenter;
    AdColonyAdPosition adcolony_BannerPosition = AdColonyAdPosition::kTop;
    MaxAdPosition applovin_BannerPosition = MaxAdPosition::kTopCenter;
    AdmobAdPosition Admob_MediumRectBannerPosition = AdmobAdPosition::kBottomLeft;
    MaxAdPosition applovin_mRecBanner_Position = MaxAdPosition::kCenterLeft;
    bool Enable_AdmobAdNetwork = true;
    bool Enable_UnityAdNetwork = true;
    bool Enable_ApplovinAdNetwork = true;
    bool Enable_ChartboostAdNetwork = true;
    bool Enable_AdcolonyAdNetwork = true;
    bool Enable_AdmobAdNetwork_NativeAd = true;
    bool EnableAdmob_Banner = true;
    bool EnableUnity_Banner = true;
    bool EnableApplovin_Banner = true;
    bool EnableAdcolony_Banner = true;
    bool EnableAdmob_MediumRectBanner = true;
    bool EnableApplovin_mRectBanner = true;
    bool Enable_AdmobAdNetwork_RewardedVideo = true;
    bool Enable_UnityAdNetwork_RewardedVideo = true;
    bool Enable_ApplovinAdNetwork_Rewardedvideo = true;
    bool Enable_AdcolonyAdNetwork_RewardedVideo = true;  // declared; no operation reads it
    float loadingAd_DelayTime = 1.0F;  // seconds of real time the splash stays before a show
    Ref<SceneObject> loadingAd_splash;
    std::string admob_appId;  // no operation reads it
    std::string AdmobBanner_Id;
    std::string Admob_MediumRectBanner_Id;
    std::string admob_Interstitial_Id;
    std::string admob_Rewarded_Id;
    std::string admob_Native_Id;
    std::string chartboost_Appid;
    std::string chartboost_App_Signature;  // secret: never logged
    std::string UnityAd_App_Id;
    std::string Unity_Banner_PlacementId = "Banner";
    std::string Unity_Video_PlacementId = "video";
    std::string Unity_RewardVideo_PlacementId = "rewardedVideo";
    std::string Adcolony_AppID;
    std::string Adcolony_Banner_ID;
    std::string Adcolony_Interstitial_ID;
    std::string Adcolony_RewardedVideo_ID;
    std::string applovin_Key;  // secret, from configuration only: never logged
    std::string applovin_Banner_Id;
    std::string applovin_mRecBanner_Id;
    std::string applovin_Interstitial_Id;
    std::string applovin_RewardedVideo_Id;
    std::string rateUsLink;
    std::string moreAppsLink;
    std::string PrivacyPloicyURL;  // empty unless the configuration gives the document page
    Ref<SceneObject> GDPRDialoge;
    bool RewardedVideoActive = false;  // no operation reads it
    bool TestAdsEnable = false;
    // The ad layer and its listeners log only while this is on (a few lines always).
    bool debugLogEnable = false;
    Ref<UnityAdsEventListener> unityAdEventListener;
    // The connectivity probe (configuration key "probe_url"): a plain HTTP GET at start-up.
    std::string probe_url = kDefaultProbeUrl;

    // The native ad panel and its five parts (private in the system; the layout wires them
    // here, before the ad layer wakes).
    void set_native_panel(Ref<SceneObject> panel, Ref<UiImage> icon, Ref<UiImage> choices,
                          Ref<UiText> headline, Ref<UiText> call_to_action, Ref<UiText> advertiser);

    // --- State (written by the operations and the listeners) ------------------------------
    bool AdmobBannerLoaded = false;
    bool UnityBannerLoaded = false;
    bool ApplovinBannerLoaded = false;
    bool AdcolonyBannerLoaded = false;
    bool Applovin_mRecBannerLoaded = false;
    bool Admob_mRecBannerLoaded = false;
    AdColonyView adcolony_Banner_adView;      // set by the AdColony listener
    AdColonyAd adcolony_Interstitial_Ad;      // the last ad received for Adcolony_Interstitial_ID
    AdColonyAd adcolony_RewardedVideo_Ad;     // the last ad received for Adcolony_RewardedVideo_ID
    std::shared_ptr<AdmobNativeAd> adNative;  // shared with the loader that delivered it
    bool nativeLoaded = false;
    std::shared_ptr<AdmobAdLoader> adLoader;
    AdColonyAppOptions appOptions;  // built at creation; the consent answer adds to it
    int temp_SecondPriority = -1;   // -1: the random fallback is spent
    Ads_Network firstPriorityAd = Ads_Network::none;
    Ads_Network secondPriorityAd = Ads_Network::none;
    Ads_Network current_rewardedAd_available = Ads_Network::none;

    // The connectivity check succeeded, so interstitials may use the loading splash.
    [[nodiscard]] bool splash_allowed() const { return isActive_AdSplash; }
    // What the mediation knows of each network and format in this run (valid until the
    // ad layer is destroyed); the mediation debugger and the ad journal read it.
    [[nodiscard]] const MediationTracker& mediation() const { return mediation_; }

    // --- Hooks -------------------------------------------------------------------------
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // --- Public operations -------------------------------------------------------------
    // `placement` names the caller for the journal and the report. While the player cannot
    // see the game (the window unfocused or hidden), the break is skipped: journaled, and
    // nothing is shown or requested; the same when that is so at the end of the splash wait.
    void ShowInterstitial(Ads_Network first_AdNetwork, Ads_Network second_AdNetwork,
                          bool isActiveLoadingAd_Splash, AdPlacement placement = AdPlacement::kUnnamed);
    void AllAdNetworks_InterstitalShow(Ads_Network adNetworks);
    [[nodiscard]] bool CheckRewardedVideoIsAvailable();
    void ShowRewardedVideo();
    void ShowRewardedVideo_ForTesting(Ads_Network adNetwork);
    void ShowBanner();
    void HideBanner();
    void ShowBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork);
    void HideBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork);
    void ShowBanner_MediumRect(mRec_Ads_Network mRec_network);
    void HideBanner_MediumRect();
    void Show_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork);
    void Hide_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork);
    void ShowNativeAd_Admob(bool isShow);
    void SetGDPRActivation(bool isAgree);
    void RateUs();
    void MoreApps();
    void PrivacyPolicy();
    void InAppReview();
    void UnityAnalytics_levelStart(int levelnum);
    void UnityAnalytics_levelComplete(int levelnum);
    void UnityAnalytics_levelFail(int levelnum);
    void UnityAnalytics_ModeSelect(int modenum);
    // A sequence for the caller to start; when run it destroys the held banners, medium
    // rectangles and interstitials.
    [[nodiscard]] TimedSequence DestroyAllAds();

    // --- Request operations called by the network listeners ----------------------------
    void RequestInterstitial_Admob();
    void Request_Admob_RewardAdVideo();
    void Initialize_Banner_Applovin();
    void InitializeMRecAds_Applovin();
    void Request_AppLovin_Interstitial();
    void Request_Applovin_RewardedVideo();
    void Request_UnityBannerAd();
    void Request_UnityAd();
    void Request_Unity_RewardAd();
    void Request_BannerAd_Adcolony();
    void Request_Interstitial_Adcolony();
    void Request_RewardedAd_Adcolony();

private:
    friend struct AdsManagerClassFields;
    // The network adapters request, query and track through the private operations below.
    friend class AdmobAdapter;
    friend class UnityAdsAdapter;
    friend class AppLovinAdapter;
    friend class ChartboostAdapter;
    friend class AdColonyAdapter;
    // Writes `line` to the log when debugLogEnable is on.
    void debug_log(const std::string& line) const;
    // Writes `line` whatever debugLogEnable says.
    void always_log(const std::string& line) const;
    // The SDK service of this run, or null when none is registered.
    template <typename Sdk>
    [[nodiscard]] Sdk* sdk() const;
    // The "npa" extra of AdMob requests: "0" only with consent given (stored 1).
    [[nodiscard]] AdmobRequest admob_request() const;

    // Start-up, consent and connectivity.
    TimedSequence start_up_sequence();
    void InitAllAds();
    void InitializeGoogleMobileAds();
    void on_admob_started(const AdmobInitStatus& status);
    void InitApplovin();
    void InitUnityAd();
    void ConfigureAds_Adcolony();
    void Cache_ChartBoostAds();
    void CreateChartboost();
    void CheckInterNet_Connectivity();
    TimedSequence CheckInternetConnection(std::function<void(bool)> action);
    void SceneLoad();

    // Interstitials.
    TimedSequence ShowInterstitial_Delay(AdPlacement placement);
    // A break that did not run because no one would see it.
    void skip_break(AdPlacement placement, Ads_Network first, Ads_Network second);
    void dispatch_interstitial(Ads_Network network);
    void ShowChartBoost_Interstitial();
    void ShowInterstitial_Admob();
    void ShowUnityAd_Interstitial();
    void Show_Interstitial_Adcolony();
    void ShowAppLovin_Interstitial();

    // Rewarded videos.
    [[nodiscard]] bool Check_Admob_RewardAd();
    [[nodiscard]] bool Check_Unity_RewardAd();
    [[nodiscard]] bool Check_ApplovinRewardedVideo();
    [[nodiscard]] bool Check_RewardedVideo_Adcolony_Available();
    void dispatch_rewarded(Ads_Network network);
    void ShowAdmob_RewardAd();
    void ShowUnity_RewardAd();
    void ShowApplovin_RewardedVideo();
    void Show_RewardedVideo_Adcolony();

    // Banners and medium rectangles.
    void RequestBanner_Admob();
    void ShowAdmob_Banner();
    void HideAdmob_Banner();
    void Show_Unity_Banner();
    void Hide_Unity_Banner();
    void Show_Banner_Applovin();
    void Hide_Banner_Applovin();
    void Show_Banner_Adcolony();
    void Hide_Banner_Adcolony();
    void Request_MediumRectBanner_Admob();
    void ShowAdmob_MediumRectBanner();
    void HideAdmob_MediumRectBanner();
    void Show_mRecBanner_Applovin();
    void Hide_mRecBanner_Applovin();
    // What the AdMob and AppLovin banner operations share, for `format` kBanner or kMrec
    // (the operations check the switches and log first). A request replaces the AdMob view
    // and leaves the new one hidden; a show of a view whose load failed asks again instead.
    void request_admob_view(AdFormat format);
    void show_admob_view(AdFormat format);
    void hide_admob_view(AdFormat format);
    void show_applovin_view(AdFormat format);
    void hide_applovin_view(AdFormat format);
    // What every AdMob request does once its ad object exists, before the object's own
    // load: binds the tracking, records the request of `unit`, and has the listener bind
    // its handlers (`register_events`; a line, always, when there is no listener). Returns
    // the request to load with.
    [[nodiscard]] AdmobRequest begin_admob_load(AdmobAd& ad, AdFormat format, const std::string& unit,
                                                void (AdmobEvent::*register_events)());
    // Unity Ads' interstitial and rewarded placements, with the listener's receivers
    // (none without a listener) and the tracking: a load, and a show of a ready placement
    // (false, and nothing done, when it is not ready or there is no SDK).
    void load_unity_placement(const std::string& placement, AdFormat format);
    [[nodiscard]] bool show_unity_placement(const std::string& placement, AdFormat format);

    // Mediation upkeep (ads_mediation.cpp): the ad layer watches each network's outcomes,
    // drops and reloads expired ads, retries failed loads after a capped exponential delay
    // in real time, and records everything in the tracker and the journal.
    [[nodiscard]] double now() const;
    void observe_networks();
    void stop_observing();
    void upkeep();
    void request_format(AdNetwork network, AdFormat format);
    [[nodiscard]] bool network_ready(AdNetwork network, AdFormat format) const;
    // The network has dropped the format's loaded ad before it was shown.
    [[nodiscard]] bool network_expired(AdNetwork network, AdFormat format) const;
    // The latest load of the format failed and no other is on its way: a show asks again.
    [[nodiscard]] bool load_failed(AdNetwork network, AdFormat format) const;
    // A show started: tracked, and journaled with what it earns.
    void note_shown(AdNetwork network, AdFormat format);
    // Each network's switch, in kAdNetworks' order.
    [[nodiscard]] std::array<bool, 5> network_switches() const;
    // One banner in the banner slot: once `kept`'s banner is up, every other network's banner
    // that is up comes down.
    void keep_one_banner(AdNetwork kept);
    void track_admob(AdmobAd& ad, AdFormat format);
    // Keeps a handler bound to an AdMob ad object or loader for as long as this ad layer.
    void keep_tracking(Connection connection);
    [[nodiscard]] UnityAdsLoadReceiver tracked(AdFormat format, UnityAdsLoadReceiver inner);
    [[nodiscard]] UnityAdsShowReceiver tracked(AdFormat format, UnityAdsShowReceiver inner);
    // The AdColony format of a zone (the interstitial zone first); empty for another zone.
    [[nodiscard]] std::vector<AdFormat> adcolony_formats(const std::string& zone) const;
    // A stored AdColony ad that can still be shown: neither shown, expired nor destroyed.
    [[nodiscard]] static bool adcolony_usable(const AdColonyAd& ad);
    // Clears every stored AdColony reference to `ad` (both when the zones are the same).
    void forget_adcolony(const AdColonyAd& ad);
    void cache_chartboost_interstitial();
    [[nodiscard]] std::vector<std::string> ready_interstitials() const;

    // Teardown (ads_teardown.cpp).
    void DestroyAdcolonyAds();
    void destory_ApplovinAds();
    // Records the teardown of a format the ad layer asked for in this run.
    void torn_down_if_held(AdNetwork network, AdFormat format);

    // Native ad.
    void RequestNativeAd();
    [[nodiscard]] AdmobRequest AdRequestBuild() const;
    void HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<AdmobNativeAd>& ad);
    void bind_native_ad();

    static Ref<AdsManager> Instance;
    static Engine* run_;  // the engine of the current run, for instance()

    bool isActive_AdSplash = false;
    // "GDPRPolicy" as the creation step left it: the start-up sequence starts the networks
    // only for an answer of an earlier run, not for one given in the first frame (whose
    // SetGDPRActivation has started them already).
    int consent_at_creation_ = -1;
    MediationTracker mediation_;
    // The ad layer's handlers on the network-wide callbacks (AppLovin, Chartboost,
    // AdColony); dropped by stop_observing() and with this component.
    std::vector<Connection> observers_;
    // The ad layer's handlers on AdMob ad objects and native loaders (track_admob).
    std::vector<Connection> tracking_;
    // The game break whose chain runs now, and what it showed.
    bool in_break_ = false;
    MediationTracker::Break break_;
    Ref<SceneObject> adNativePanel;
    Ref<UiImage> adIcon;
    Ref<UiImage> adChoices;
    Ref<UiText> adHeadline;
    Ref<UiText> adCallToAction;
    Ref<UiText> adAdvertiser;
};

// Reads the configuration's "AdsManager" block onto `ads`, field by field, by the fields'
// names exactly. Returns one message per problem (an unknown key, a wrong type, a value
// outside its set); an empty list means every key was applied. Values of a key in error
// are not applied; secrets are never quoted in a message.
[[nodiscard]] std::vector<std::string> load_settings(AdsManager& ads, const nlohmann::json& block);
// Reads the configuration's "probe_url" (an http:// or https:// address); a message on error.
[[nodiscard]] std::vector<std::string> load_probe_url(AdsManager& ads, const nlohmann::json& value);

}  // namespace convoy
