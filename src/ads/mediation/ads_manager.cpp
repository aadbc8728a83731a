/*
 * Keeps the one shared ad layer and the AdMob ads held in class fields, and builds the layer on
 * demand. A reset clears those fields, stores the engine and registers the "Adsmanager" template
 * with it; instance() later instantiates that template by name, so it returns null until a reset
 * has supplied an engine. Logging, the consent flag for AdMob requests and the clean-up on
 * destruction are here too.
 */
#include "ads/mediation/ads_manager.h"

#include <utility>

#include "ads/mediation/ads_internal.h"
#include "platform/core/class_field_reset.h"
#include "platform/engine/engine.h"

namespace convoy {

Action AdsManager::RewardedVideoComplete;
std::shared_ptr<AdmobBannerView> AdsManager::admob_BannerView;
std::shared_ptr<AdmobBannerView> AdsManager::admob_MediumRectBannerView;
std::shared_ptr<AdmobInterstitial> AdsManager::admob_Interstitial;
std::shared_ptr<AdmobRewardedAd> AdsManager::admob_RewardAd;
Ref<AdsManager> AdsManager::Instance;
Engine* AdsManager::run_ = nullptr;

// Drops the ads, handlers and instance of an earlier run so that none carries over. A null engine
// registers no template and makes instance() return null.
struct AdsManagerClassFields {
    static void reset(Engine* engine) {
        AdsManager::RewardedVideoComplete.clear();
        AdsManager::admob_BannerView.reset();
        AdsManager::admob_MediumRectBannerView.reset();
        AdsManager::admob_Interstitial.reset();
        AdsManager::admob_RewardAd.reset();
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
    register_template(engine, nullptr);
}

// The template owns configure and runs it for each object it builds; an empty one leaves the
// component's settings as constructed.
void AdsManager::register_template(Engine& engine, std::function<void(AdsManager&)> configure) {
    engine.add_template("Adsmanager", [configure = std::move(configure)](Engine& e) -> SceneObject& {
        // The settings must be in place before the ad layer wakes, as with a layout.
        e.begin_build();
        SceneObject& object = e.create_object("Adsmanager");
        AdsManager& ads = object.add_component<AdsManager>();
        if (configure) {
            configure(ads);
        }
        e.end_build();
        return object;
    });
}

AdsManager* AdsManager::instance() {
    if (run_ == nullptr) {
        return nullptr;
    }
    if (Instance.get() == nullptr) {
        SceneObject* made = run_->instantiate("Adsmanager");
        // Instance is not assigned here: it has to be set while the object is being built, hence
        // the second look before it is used.
        if (made != nullptr && Instance.get() != nullptr) {
            run_->survive_loads(Instance->object());
        }
        // Tells that no instance existed when the call came, so it is written after a successful
        // creation too.
        run_->log().write("instance not created********");
    } else {
        run_->log().write("instance already exist********");
    }
    return Instance.get();
}

void AdsManager::set_native_panel(Ref<SceneObject> panel, Ref<UiImage> icon, Ref<UiImage> choices,
                                  Ref<UiText> headline, Ref<UiText> call_to_action, Ref<UiText> advertiser) {
    adNativePanel = std::move(panel);
    adIcon = std::move(icon);
    adChoices = std::move(choices);
    adHeadline = std::move(headline);
    adCallToAction = std::move(call_to_action);
    adAdvertiser = std::move(advertiser);
}

void AdsManager::debug_log(const std::string& line) const {
    if (debugLogEnable) {
        engine().log().write(line);
    }
}

void AdsManager::always_log(const std::string& line) const {
    engine().log().write(line);
}

AdmobRequest AdsManager::admob_request() const {
    // Only a stored 1 counts as consent: 0 and -1 both send "npa" as "1", which asks AdMob for
    // non-personalised ads.
    const bool consent = engine().prefs().get_int(ads_internal::kGdprPolicy) == 1;
    AdmobRequest request;
    request.extras.emplace("npa", std::string(consent ? "0" : "1"));
    return request;
}

void AdsManager::on_destroy() {
    stop_observing();
    // Destroying a second ad layer must not unhook the one that Instance points to.
    if (Instance.get() == this) {
        Instance = nullptr;
    }
}

}  // namespace convoy
