#include "ads/mediation/ads_manager.h"

#include "platform/class_field_reset.h"
#include "platform/engine.h"

namespace convoy {

Action AdsManager::RewardedVideoComplete;
Ref<AdsManager> AdsManager::Instance;
Engine* AdsManager::run_ = nullptr;

struct AdsManagerClassFields {
    static void reset(Engine* engine) {
        AdsManager::RewardedVideoComplete.clear();
        AdsManager::Instance = nullptr;
        AdsManager::run_ = engine;
        if (engine != nullptr) {
            AdsManager::register_default_template(*engine);
        }
    }
};

namespace {
const ClassFieldReset kReset{&AdsManagerClassFields::reset};
}  // namespace

void AdsManager::register_default_template(Engine& engine) {
    engine.add_template("Adsmanager", [](Engine& e) -> SceneObject& {
        SceneObject& object = e.create_object("Adsmanager");
        object.add_component<AdsManager>();
        return object;
    });
}

AdsManager* AdsManager::instance() {
    if (run_ == nullptr) {
        return nullptr;
    }
    if (Instance.get() == nullptr) {
        SceneObject* made = run_->instantiate("Adsmanager");
        if (made != nullptr && Instance.get() != nullptr) {
            run_->survive_loads(Instance->object());
        }
        run_->log().write("instance not created********");
    } else {
        run_->log().write("instance already exist********");
    }
    return Instance.get();
}

void AdsManager::debug_log(const char* line) const {
    if (debugLogEnable) {
        engine().log().write(line);
    }
}

void AdsManager::awake() {
    debug_log("Adsmanager Awaked");
    if (Instance.get() == nullptr) {
        debug_log("instance created in awake");
        Instance = this;
        engine().survive_loads(object());
    } else {
        object().destroy();
    }
}

void AdsManager::on_destroy() {
    if (Instance.get() == this) {
        Instance = nullptr;
    }
}

// The mediation operations below are filled in by the ad layer proper; until then they
// accept every call and do nothing.
void AdsManager::ShowInterstitial(Ads_Network, Ads_Network, bool) {}
void AdsManager::AllAdNetworks_InterstitalShow(Ads_Network) {}
bool AdsManager::CheckRewardedVideoIsAvailable() {
    return false;
}
void AdsManager::ShowRewardedVideo() {}
void AdsManager::ShowRewardedVideo_ForTesting(Ads_Network) {}
void AdsManager::ShowBanner() {}
void AdsManager::HideBanner() {}
void AdsManager::ShowBanner_ForTestingOnly(Banner_Ads_Networks) {}
void AdsManager::HideBanner_ForTestingOnly(Banner_Ads_Networks) {}
void AdsManager::ShowBanner_MediumRect(mRec_Ads_Network) {}
void AdsManager::HideBanner_MediumRect() {}
void AdsManager::Show_mRecBanner_ForTestingOnly(mRec_Ads_Network) {}
void AdsManager::Hide_mRecBanner_ForTestingOnly(mRec_Ads_Network) {}
void AdsManager::ShowNativeAd_Admob(bool) {}
void AdsManager::SetGDPRActivation(bool) {}
void AdsManager::RateUs() {}
void AdsManager::MoreApps() {}
void AdsManager::PrivacyPolicy() {}
void AdsManager::InAppReview() {}
void AdsManager::UnityAnalytics_levelStart(int) {}
void AdsManager::UnityAnalytics_levelComplete(int) {}
void AdsManager::UnityAnalytics_levelFail(int) {}
void AdsManager::UnityAnalytics_ModeSelect(int) {}
TimedSequence AdsManager::DestroyAllAds() {
    co_return;
}
void AdsManager::RequestInterstitial_Admob() {}
void AdsManager::Request_Admob_RewardAdVideo() {}
void AdsManager::Initialize_Banner_Applovin() {}
void AdsManager::InitializeMRecAds_Applovin() {}
void AdsManager::Request_AppLovin_Interstitial() {}
void AdsManager::Request_Applovin_RewardedVideo() {}
void AdsManager::Request_UnityBannerAd() {}
void AdsManager::Request_UnityAd() {}
void AdsManager::Request_Unity_RewardAd() {}
void AdsManager::Request_BannerAd_Adcolony() {}
void AdsManager::Request_Interstitial_Adcolony() {}
void AdsManager::Request_RewardedAd_Adcolony() {}

}  // namespace convoy
