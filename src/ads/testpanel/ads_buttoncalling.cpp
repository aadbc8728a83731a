/*
 * Handlers for the ad test panel's buttons. Nearly all of them fetch the AdsManager instance, do
 * nothing when there is none, and pass on one call with the network fixed by the button. The
 * handlers keep no state of their own: what a press changes lives in the ad layer or in the
 * engine's screen list. Small local helpers hold the null check for the calls that differ only in
 * their network.
 */
#include "ads/testpanel/ads_buttoncalling.h"

#include "ads/mediation/ads_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

namespace {
// Every interstitial asked for here carries AdPlacement::kAdTestPanel, which keeps test shows
// apart from the game's own breaks in the journal and the report.
void interstitial(Ads_Network first, Ads_Network second) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowInterstitial(first, second, true, AdPlacement::kAdTestPanel);
    }
}
void banner(Banner_Ads_Networks network) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowBanner_ForTestingOnly(network);
    }
}
void mrec(mRec_Ads_Network network, bool show) {
    if (AdsManager* ads = AdsManager::instance()) {
        show ? ads->Show_mRecBanner_ForTestingOnly(network) : ads->Hide_mRecBanner_ForTestingOnly(network);
    }
}
void rewarded(Ads_Network network) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowRewardedVideo_ForTesting(network);
    }
}
// Takes the setting by reference, so the ad layer's own field changes and not a copy.
void flip(bool& setting) {
    setting = !setting;
}
}  // namespace

// Names two networks, AdMob first and AppLovin second. The other interstitial buttons pass
// Ads_Network::none as the second, so they name a single network.
void AdsButtoncalling::ShowInterstitialAd() {
    interstitial(Ads_Network::Admob, Ads_Network::applovin);
}

void AdsButtoncalling::ShowInterstitial() {
    interstitial(Ads_Network::Admob, Ads_Network::none);
}

void AdsButtoncalling::ShowApplovin() {
    interstitial(Ads_Network::applovin, Ads_Network::none);
}

void AdsButtoncalling::ShowChartBoost() {
    interstitial(Ads_Network::chartboost, Ads_Network::none);
}

void AdsButtoncalling::ShowUnityAd() {
    interstitial(Ads_Network::Unity, Ads_Network::none);
}

void AdsButtoncalling::showAdcolonyinterstitial() {
    interstitial(Ads_Network::adcolony, Ads_Network::none);
}

// Goes through the ad layer's general ShowBanner(), which takes no network here. The per-network
// buttons below use the testing entry point instead.
void AdsButtoncalling::ShowBanner() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowBanner();
    }
}

void AdsButtoncalling::HideBanner() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->HideBanner();
    }
}

void AdsButtoncalling::ShowAdmobBanner() {
    banner(Banner_Ads_Networks::Admob);
}

void AdsButtoncalling::ShowUnityBanner() {
    banner(Banner_Ads_Networks::Unity);
}

void AdsButtoncalling::ShowApplovin_BANNER() {
    banner(Banner_Ads_Networks::applovin);
}

void AdsButtoncalling::ShowAdcolonyBanner() {
    banner(Banner_Ads_Networks::adcolony);
}

void AdsButtoncalling::ShowAdmobmrecBanner() {
    mrec(mRec_Ads_Network::Admob, true);
}

void AdsButtoncalling::HideAdmobmrecBanner() {
    mrec(mRec_Ads_Network::Admob, false);
}

void AdsButtoncalling::ShowApplovin_mRecBANNER() {
    mrec(mRec_Ads_Network::applovin, true);
}

void AdsButtoncalling::HideApplovin_mRecBANNER() {
    mrec(mRec_Ads_Network::applovin, false);
}

// Uses ShowBanner_MediumRect(), not the testing call behind ShowAdmobmrecBanner(), although both
// name AdMob. Its counterpart hidemRecBanner() names no network.
void AdsButtoncalling::showmRecBanner() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    }
}

void AdsButtoncalling::hidemRecBanner() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->HideBanner_MediumRect();
    }
}

void AdsButtoncalling::shownativead() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowNativeAd_Admob(true);
    }
}

void AdsButtoncalling::hidenativead() {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowNativeAd_Admob(false);
    }
}

void AdsButtoncalling::ShowRewardeAd() {
    rewarded(Ads_Network::Admob);
}

void AdsButtoncalling::ShowUnityRewardeAd() {
    rewarded(Ads_Network::Unity);
}

void AdsButtoncalling::ShowApplovinRewardeAd() {
    rewarded(Ads_Network::applovin);
}

void AdsButtoncalling::ShowAdcolony_RewardedVideo() {
    rewarded(Ads_Network::adcolony);
}

void AdsButtoncalling::DestroyAllAds() {
    // The sequence runs on the ad layer, which outlives screen loads, so that leaving the
    // test screen during the teardown's pause does not cut the teardown short (a sequence
    // stops with the object of the component that runs it).
    if (AdsManager* ads = AdsManager::instance()) {
        // The handler returns while the teardown may still be under way, since the sequence
        // contains a pause.
        ads->start_sequence(ads->DestroyAllAds());
    }
}

// Flips the network's switch together with its banner switch: a pair that is on/on becomes
// off/off, and a second press restores it. The first flag is the one AdmobAdapter::enabled()
// returns, so the adapter reports the new value from its next query. The press itself hides or
// destroys no ad.
void AdsButtoncalling::OnAdmobToggle() {
    if (AdsManager* ads = AdsManager::instance()) {
        flip(ads->Enable_AdmobAdNetwork);
        flip(ads->EnableAdmob_Banner);
    }
}

void AdsButtoncalling::OnUnityToggle() {
    if (AdsManager* ads = AdsManager::instance()) {
        flip(ads->Enable_UnityAdNetwork);
        flip(ads->EnableUnity_Banner);
    }
}

void AdsButtoncalling::OnApplovinToggle() {
    if (AdsManager* ads = AdsManager::instance()) {
        flip(ads->Enable_ApplovinAdNetwork);
        flip(ads->EnableApplovin_Banner);
    }
}

// One flag only, as Chartboost serves interstitials and has no banner to switch.
void AdsButtoncalling::OnChartboostToggle() {
    if (AdsManager* ads = AdsManager::instance()) {
        flip(ads->Enable_ChartboostAdNetwork);
    }
}

void AdsButtoncalling::OnAdcolonyToggle() {
    if (AdsManager* ads = AdsManager::instance()) {
        flip(ads->Enable_AdcolonyAdNetwork);
        flip(ads->EnableAdcolony_Banner);
    }
}

// Moves through the engine's screen list and does not need the ad layer, so it works without an
// AdsManager too. From screen 2 it loads screen 3.
void AdsButtoncalling::NextScene() {
    ScreenList& screens = engine().screens();
    screens.load(screens.current() + 1);
}

void AdsButtoncalling::PrevScene() {
    ScreenList& screens = engine().screens();
    screens.load(screens.current() - 1);
}

}  // namespace convoy
