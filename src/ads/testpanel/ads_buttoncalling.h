#pragma once

#include "platform/engine/component.h"

namespace convoy {

// The ad test screen's panel of buttons: each public operation is wired to one button of the
// screen's layout and calls one ad layer operation for one network (interstitials, banners,
// medium rectangles, the native panel, rewarded videos, the teardown), flips a network's
// switches at run time, or moves to the next or previous screen. It keeps no state; the ad
// layer is reached through AdsManager::instance() on every press. Outside a run (no ad
// layer) a press does nothing.
class AdsButtoncalling final : public Component {
public:
    // Interstitials, all behind the loading splash.
    void ShowInterstitialAd();  // AdMob first, AppLovin second
    void ShowInterstitial();    // AdMob only
    void ShowApplovin();
    void ShowChartBoost();
    void ShowUnityAd();
    void showAdcolonyinterstitial();

    // Banners and medium rectangles.
    void ShowBanner();
    void HideBanner();
    void ShowAdmobBanner();
    void ShowUnityBanner();
    void ShowApplovin_BANNER();
    void ShowAdcolonyBanner();
    void ShowAdmobmrecBanner();
    void HideAdmobmrecBanner();
    void ShowApplovin_mRecBANNER();
    void HideApplovin_mRecBANNER();
    void showmRecBanner();  // the AdMob medium rectangle, falling back to AppLovin's
    void hidemRecBanner();

    // The native ad panel.
    void shownativead();
    void hidenativead();

    // Rewarded videos.
    void ShowRewardeAd();  // AdMob
    void ShowUnityRewardeAd();
    void ShowApplovinRewardeAd();
    void ShowAdcolony_RewardedVideo();

    // Starts the ad layer's teardown of banners, medium rectangles and interstitials.
    void DestroyAllAds();

    // Network switches: each flips the network's switch and, except Chartboost (which has
    // no banner), its banner switch. Nothing starts, loads or hides by the flip itself.
    void OnAdmobToggle();
    void OnUnityToggle();
    void OnApplovinToggle();
    void OnChartboostToggle();
    void OnAdcolonyToggle();

    // Requests the screen one after or one before the current one; a move that would leave
    // the screen list is refused by the list (with a log line) and the screen stays.
    void NextScene();
    void PrevScene();
};

}  // namespace convoy
