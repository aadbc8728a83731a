#include "layouts/ad_test_panel_layout.h"

#include <string>
#include <vector>

#include "ads/testpanel/ads_buttoncalling.h"
#include "layouts/layout_kit.h"
#include "platform/engine.h"

namespace convoy {

namespace {

using Op = void (AdsButtoncalling::*)();

struct Entry {
    const char* name;
    const char* label;
    Op op;
};

// One column of buttons under a heading, from the top of the canvas.
void column(Engine& e, AdsButtoncalling& panel, float x, const char* heading,
            const std::vector<Entry>& entries) {
    constexpr float kTop = 90.0F;
    constexpr float kStep = 52.0F;
    layout::make(e, nullptr, std::string("Heading ") + heading,
                 layout::Place{{0.0F, 0.0F}, {x, kTop - 50.0F}, {230.0F, 40.0F}, 24.0F}, heading);
    float y = kTop;
    for (const Entry& entry : entries) {
        SceneObject& button = layout::make(
            e, nullptr, entry.name, layout::Place{{0.0F, 0.0F}, {x, y}, {230.0F, 44.0F}, 18.0F}, entry.label);
        layout::bind(button, panel, entry.op);
        y += kStep;
    }
}

}  // namespace

void build_ad_test_panel(Engine& e) {
    using A = AdsButtoncalling;
    auto& panel = e.create_object("AdsButtoncalling").add_component<AdsButtoncalling>();
    layout::sound_manager(e);
    column(e, panel, 20.0F, "Interstitials",
           {{"ShowInterstitialAd", "AdMob, then AppLovin", &A::ShowInterstitialAd},
            {"ShowInterstitial", "AdMob", &A::ShowInterstitial},
            {"ShowApplovin", "AppLovin", &A::ShowApplovin},
            {"ShowChartBoost", "Chartboost", &A::ShowChartBoost},
            {"ShowUnityAd", "Unity Ads", &A::ShowUnityAd},
            {"showAdcolonyinterstitial", "AdColony", &A::showAdcolonyinterstitial},
            {"DestroyAllAds", "Destroy all ads", &A::DestroyAllAds}});
    column(e, panel, 270.0F, "Banners",
           {{"ShowBanner", "Show banner", &A::ShowBanner},
            {"HideBanner", "Hide banners", &A::HideBanner},
            {"ShowAdmobBanner", "AdMob banner", &A::ShowAdmobBanner},
            {"ShowUnityBanner", "Unity Ads banner", &A::ShowUnityBanner},
            {"ShowApplovin_BANNER", "AppLovin banner", &A::ShowApplovin_BANNER},
            {"ShowAdcolonyBanner", "AdColony banner", &A::ShowAdcolonyBanner}});
    column(e, panel, 520.0F, "Medium rectangles",
           {{"showmRecBanner", "Show medium rect", &A::showmRecBanner},
            {"hidemRecBanner", "Hide medium rects", &A::hidemRecBanner},
            {"ShowAdmobmrecBanner", "AdMob: show", &A::ShowAdmobmrecBanner},
            {"HideAdmobmrecBanner", "AdMob: hide", &A::HideAdmobmrecBanner},
            {"ShowApplovin_mRecBANNER", "AppLovin: show", &A::ShowApplovin_mRecBANNER},
            {"HideApplovin_mRecBANNER", "AppLovin: hide", &A::HideApplovin_mRecBANNER},
            {"shownativead", "Native ad: show", &A::shownativead},
            {"hidenativead", "Native ad: hide", &A::hidenativead}});
    column(e, panel, 770.0F, "Rewarded videos",
           {{"ShowRewardeAd", "AdMob", &A::ShowRewardeAd},
            {"ShowUnityRewardeAd", "Unity Ads", &A::ShowUnityRewardeAd},
            {"ShowApplovinRewardeAd", "AppLovin", &A::ShowApplovinRewardeAd},
            {"ShowAdcolony_RewardedVideo", "AdColony", &A::ShowAdcolony_RewardedVideo}});
    column(e, panel, 1020.0F, "Networks",
           {{"OnAdmobToggle", "AdMob on/off", &A::OnAdmobToggle},
            {"OnUnityToggle", "Unity Ads on/off", &A::OnUnityToggle},
            {"OnApplovinToggle", "AppLovin on/off", &A::OnApplovinToggle},
            {"OnChartboostToggle", "Chartboost on/off", &A::OnChartboostToggle},
            {"OnAdcolonyToggle", "AdColony on/off", &A::OnAdcolonyToggle},
            {"PrevScene", "Previous screen", &A::PrevScene},
            {"NextScene", "Next screen", &A::NextScene}});
}

}  // namespace convoy
