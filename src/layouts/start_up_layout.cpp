#include "layouts/start_up_layout.h"

#include "ads/listeners/adcolony_callback_events.h"
#include "ads/listeners/admob_event.h"
#include "ads/listeners/applovin_custom_events.h"
#include "ads/listeners/chartboost_event.h"
#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_manager.h"
#include "ads/testpanel/ad_debugger_shortcut.h"
#include "layouts/content/config_content.h"
#include "layouts/layout_kit.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

using layout::centred;
using layout::hidden;
using layout::make;
using layout::panel;
using layout::Place;

std::vector<std::string> configure_ad_layer(AdsManager& ads, const ConfigContent& config) {
    std::vector<std::string> problems = load_settings(ads, config.ads_manager);
    if (!config.probe_url.empty()) {
        for (std::string& p : load_probe_url(ads, config.probe_url)) {
            problems.push_back(std::move(p));
        }
    }
    return problems;
}

std::vector<std::string> check_ad_settings(const ConfigContent& config) {
    AdsManager detached;
    return configure_ad_layer(detached, config);
}

namespace {

// The ad layer on "Adsmanager", configured from `config`, with (as its children, so they
// survive every screen load with it) the listeners of the five networks, made before the
// ad layer so that each is enabled before its network starts.
AdsManager& make_ad_layer(Engine& e, const ConfigContent& config) {
    SceneObject& holder = e.create_object("Adsmanager");
    holder.create_child("AdmobEvent").add_component<AdmobEvent>();
    holder.create_child("UnityAdsEventListener").add_component<UnityAdsEventListener>();
    holder.create_child("ApplovinCustomEvents").add_component<ApplovinCustomEvents>();
    holder.create_child("ChartboostEvent").add_component<ChartboostEvent>();
    holder.create_child("AdcolonyCallbackEvents").add_component<AdcolonyCallbackEvents>();
    holder.create_child("AdDebuggerShortcut").add_component<AdDebuggerShortcut>();

    auto& ads = holder.add_component<AdsManager>();
    for (const std::string& problem : configure_ad_layer(ads, config)) {
        e.log().write("configuration: " + problem);
    }
    // Which AdColony zone pays a reward is a setting of the network's own dashboard; the
    // simulated network learns it here.
    if (auto* adcolony = e.services().find<AdColonySdk>();
        adcolony != nullptr && !ads.Adcolony_RewardedVideo_ID.empty()) {
        adcolony->set_zone_rewarded(ads.Adcolony_RewardedVideo_ID, true);
    }
    return ads;
}

}  // namespace

void register_ad_layer_template(Engine& engine, const ConfigContent& config) {
    engine.add_template("Adsmanager", [settings = config](Engine& e) -> SceneObject& {
        // Everything in place before the ad layer wakes, as with a layout.
        e.begin_build();
        AdsManager& ads = make_ad_layer(e, settings);
        // Made away from the start-up screen: it starts the networks but moves nowhere.
        ads.move_after_start_up = false;
        e.end_build();
        return ads.object();
    });
}

void build_start_up(Engine& e, const ConfigContent& config, std::optional<int> next_screen) {
    register_ad_layer_template(e, config);

    make(e, nullptr, "StartUpTitle", Place{{0.5F, 0.0F}, {0.0F, 60.0F}, {900.0F, 90.0F}, 64.0F}, "CONVOY");
    AdsManager& ads = make_ad_layer(e, config);
    ads.scene_load_screen = next_screen;
    SceneObject& holder = ads.object();

    // The consent dialog stands under the title, with a link to the privacy policy above
    // the two answers.
    SceneObject& consent = hidden(panel(holder.create_child("GDPRDialoge"), centred(0, 40, 820, 400)));
    make(e, &consent, "GDPRText", centred(0, -70, 760, 120, 26),
         "We use your data to show you personalised ads. Do you agree?");
    Ref<AdsManager> ref(&ads);
    make(e, &consent, "GDPRPrivacyPolicy", centred(0, 50, 320, 56, 24), "Read the privacy policy")
        .add_component<UiButton>()
        .bind_pressed([ref] {
            if (AdsManager* a = ref.get()) {
                a->PrivacyPolicy();
            }
        });
    UiButton& agree =
        make(e, &consent, "GDPRAgree", centred(-170, 160, 280, 70), "I agree").add_component<UiButton>();
    agree.bind_pressed([ref] {
        if (AdsManager* a = ref.get()) {
            a->SetGDPRActivation(true);
        }
    });
    agree.forward = true;
    make(e, &consent, "GDPRDecline", centred(170, 160, 280, 70), "No, thanks")
        .add_component<UiButton>()
        .bind_pressed([ref] {
            if (AdsManager* a = ref.get()) {
                a->SetGDPRActivation(false);
            }
        });
    ads.GDPRDialoge = &consent;

    SceneObject& splash = hidden(panel(holder.create_child("LoadingAdSplash"), centred(0, 0, 1280, 720)));
    make(e, &splash, "LoadingAdText", centred(0, 0, 600, 80, 40), "Loading ad...");
    ads.loadingAd_splash = &splash;

    SceneObject& native = hidden(panel(holder.create_child("AdNativePanel"),
                                       Place{{1.0F, 0.5F}, {-20.0F, 0.0F}, {300.0F, 260.0F}, 24.0F}));
    Place part{{1.0F, 0.5F}, {-40.0F, -80.0F}, {260.0F, 40.0F}, 22.0F};
    auto& icon = layout::place(native.create_child("AdIcon"), part).add_component<UiImage>();
    part.position.y += 50.0F;
    auto& choices = layout::place(native.create_child("AdChoices"), part).add_component<UiImage>();
    part.position.y += 50.0F;
    auto& headline = layout::place(native.create_child("AdHeadline"), part).add_component<UiText>();
    part.position.y += 50.0F;
    auto& action = layout::place(native.create_child("AdCallToAction"), part).add_component<UiText>();
    part.position.y += 50.0F;
    auto& advertiser = layout::place(native.create_child("AdAdvertiser"), part).add_component<UiText>();
    ads.set_native_panel(&native, &icon, &choices, &headline, &action, &advertiser);
}

}  // namespace convoy
