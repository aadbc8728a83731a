// The AdMob native ad: one request after AdMob has started, the binding of its parts to the
// panel on the frame after it arrives, and the panel's show and hide.

#include "ads/mediation/ads_internal.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {
// Carries a native ad from request to panel in two stages that share adNative and nativeLoaded.
// The loader's callback only stores the ad and raises the flag; the next update() copies its
// images and texts into the wired parts and registers them with the ad, once per delivery. Showing
// the panel is a separate call that needs an ad to be held already.
constexpr const char* kAdmobTestNativeId = "ca-app-pub-3940256099942544/2247696110";

// Gives null for a part that is not wired, so the register calls can be made without a test for
// each one.
const SceneObject* object_of(const Component* part) {
    return part != nullptr ? &part->object() : nullptr;
}
}  // namespace

void AdsManager::RequestNativeAd() {
    if (!Enable_AdmobAdNetwork || !Enable_AdmobAdNetwork_NativeAd) {
        return;
    }
    debug_log("Request Native Admob At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestNativeId : admob_Native_Id;
    adLoader = admob->create_native_ad_loader(unit);
    Ref<AdsManager> self(this);
    // Both handlers are bound, and the request recorded, before load(), so that an outcome
    // arriving during that call is neither missed nor recorded ahead of its request.
    keep_tracking(adLoader->on_native_ad_loaded.bind([self](const std::shared_ptr<AdmobNativeAd>& ad) {
        if (AdsManager* ads = self.get()) {
            ads->mediation_.filled(AdNetwork::kAdmob, AdFormat::kNative, ads->now());
            ads->HandleOnUnifiedNativeAdLoaded(ad);
        }
    }));
    // A failed native request is tried again like every other load (upkeep).
    keep_tracking(adLoader->on_failed_to_load.bind([self](const std::string& message) {
        if (AdsManager* ads = self.get()) {
            ads->mediation_.failed(AdNetwork::kAdmob, AdFormat::kNative, message, ads->now());
        }
    }));
    mediation_.requested(AdNetwork::kAdmob, AdFormat::kNative, unit, now());
    adLoader->load(AdRequestBuild());
}

AdmobRequest AdsManager::AdRequestBuild() const {
    return AdmobRequest{};  // unlike the other AdMob requests, no "npa" extra
}

void AdsManager::HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<AdmobNativeAd>& ad) {
    adNative = ad;
    nativeLoaded = true;
}

void AdsManager::update() {
    bind_native_ad();
    upkeep();
}

void AdsManager::bind_native_ad() {
    // While a switch is off the flag stays raised, so an ad that has arrived waits and is bound
    // once both switches are on.
    if (!nativeLoaded || !Enable_AdmobAdNetwork || !Enable_AdmobAdNetwork_NativeAd) {
        return;
    }
    // Cleared before the null test, so a delivery without an ad is dropped rather than examined
    // again every frame.
    nativeLoaded = false;
    if (!adNative) {
        return;
    }
    if (UiImage* icon = adIcon.get()) {
        icon->sprite = adNative->icon_image();
    }
    if (UiImage* choices = adChoices.get()) {
        choices->sprite = adNative->adchoices_image();
    }
    if (UiText* headline = adHeadline.get()) {
        headline->text = adNative->headline_text();
    }
    if (UiText* advertiser = adAdvertiser.get()) {
        advertiser->text = adNative->advertiser_text();
    }
    if (UiText* call = adCallToAction.get()) {
        call->text = adNative->call_to_action_text();
    }
    adNative->register_icon_view(object_of(adIcon.get()));
    adNative->register_adchoices_view(object_of(adChoices.get()));
    adNative->register_headline_view(object_of(adHeadline.get()));
    adNative->register_call_to_action_view(object_of(adCallToAction.get()));
    adNative->register_advertiser_view(object_of(adAdvertiser.get()));
}

void AdsManager::ShowNativeAd_Admob(bool isShow) {
    // Asking to show before an ad has arrived leaves the panel inactive, and a later arrival does
    // not open it: the caller has to ask again. Hiding works whatever the switches say.
    const bool show =
        isShow && Enable_AdmobAdNetwork && Enable_AdmobAdNetwork_NativeAd && adNative != nullptr;
    set_active(adNativePanel, show);
}

}  // namespace convoy
