#pragma once

#include <cstdint>

#include "platform/action.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/timed_sequence.h"

namespace convoy {

class Engine;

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

// The ad layer: one long-lived component on the start-up screen that mediates the five
// ad networks. Other components reach it only through instance(). The first AdsManager of
// a run survives every screen load; a later one destroys its own object on creation.
class AdsManager final : public Component {
public:
    // --- Class-wide fields (reset by every new Engine) -----------------------------------
    // The reward hand-off: raised by the listeners when a network grants a reward.
    static Action RewardedVideoComplete;

    // The one ad layer. When there is none it is made from the "Adsmanager" template
    // (which an Engine always has; a layout may replace it) and kept across loads. Writes
    // "instance not created********" or "instance already exist********", always. Null
    // only outside a run (no Engine).
    static AdsManager* instance();
    // Replaces the engine's "Adsmanager" template with a bare ad layer at the defaults.
    static void register_default_template(Engine& engine);

    // --- Settings ----------------------------------------------------------------------
    // The ad layer and its listeners log only while this is on (a few lines always).
    bool debugLogEnable = false;

    // --- Hooks -------------------------------------------------------------------------
    void awake() override;
    void on_destroy() override;

    // --- Public operations -------------------------------------------------------------
    void ShowInterstitial(Ads_Network first_AdNetwork, Ads_Network second_AdNetwork,
                          bool isActiveLoadingAd_Splash);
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
    // Writes `line` to the log when debugLogEnable is on.
    void debug_log(const char* line) const;

    static Ref<AdsManager> Instance;
    static Engine* run_;  // the engine of the current run, for instance()
};

}  // namespace convoy
