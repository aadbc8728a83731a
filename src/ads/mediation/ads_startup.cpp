// Start-up of the ad layer: the single-instance rule, the consent answer, the start of the
// five networks, the connectivity probe and the move to the next screen.

#include <memory>
#include <optional>
#include <utility>

#include "ads/listeners/unity_ads_event_listener.h"
#include "ads/mediation/ads_internal.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/engine/scene_object.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_client.h"

namespace convoy {

// The first layer to wake becomes Instance and survives screen loads; a later one marks its own
// object for destruction. After that the stored consent answer is brought to -1 (not answered), 0
// (declined) or 1 (agreed), and the dialog opens when it is -1.
void AdsManager::awake() {
    debug_log("Adsmanager Awaked");
    if (Instance.get() == nullptr) {
        debug_log("instance created in awake");
        Instance = this;
        engine().survive_loads(object());
    } else {
        // The rest of the creation step still runs on the doomed layer, as it always has;
        // its object goes at the end of the frame.
        object().destroy();
    }
    PreferenceStore& prefs = engine().prefs();
    if (!prefs.has_key(ads_internal::kGdprPolicy)) {
        prefs.set_int(ads_internal::kGdprPolicy, -1);
    }
    // A damaged answer is no answer: the question is asked again instead of the start-up
    // waiting for ever on a value that no network may be started with.
    if (const int answer = prefs.get_int(ads_internal::kGdprPolicy); answer < -1 || answer > 1) {
        engine().log().write("GDPRPolicy " + std::to_string(answer) +
                             " is not -1, 0 or 1: the consent question is asked again");
        // A stored 7, for example, is logged and replaced by -1, so the read below yields -1 and
        // the dialog opens.
        prefs.set_int(ads_internal::kGdprPolicy, -1);
    }
    // Kept in a member because start_up_sequence decides by it a frame later. An answer given in
    // between does not change it, so the networks are started by SetGDPRActivation alone and not a
    // second time by the sequence.
    consent_at_creation_ = prefs.get_int(ads_internal::kGdprPolicy, -1);
    if (consent_at_creation_ == -1 && GDPRDialoge) {
        set_active(GDPRDialoge, true);
    }
    // A listener that is already set is kept. If the scene has no such object the reference stays
    // empty, and InitUnityAd copes with that.
    if (Enable_UnityAdNetwork && !unityAdEventListener) {
        if (SceneObject* holder = engine().find("UnityAdsEventListener")) {
            unityAdEventListener = holder->get_component<UnityAdsEventListener>();
        }
    }
    if (Enable_AdcolonyAdNetwork) {
        // Built before any answer can arrive: SetGDPRActivation adds the consent to these options,
        // and ConfigureAds_Adcolony hands them to the SDK.
        appOptions = AdColonyAppOptions{};
        appOptions.orientation = AdColonyOrientation::kAll;
    }
    // Only the surviving layer reports, so a duplicate writes no second settings entry. The
    // journal has to be attached first, because settings writes nothing without one.
    if (Instance.get() == this) {
        mediation_.set_journal(sdk<AdJournal>());
        mediation_.settings(TestAdsEnable, network_switches(), now());
    }
}

// Paired with on_disable, so the layer observes the networks only while it is enabled.
void AdsManager::on_enable() {
    debug_log("Adsmanager Enabled");
    observe_networks();
}

void AdsManager::on_disable() {
    stop_observing();
}

void AdsManager::start() {
    start_sequence(start_up_sequence());
}

// With a stored answer the networks start here and the screen change is scheduled. Without one,
// both wait for SetGDPRActivation. The connectivity probe runs in either case.
TimedSequence AdsManager::start_up_sequence() {
    debug_log("Adsmanager Started");
    co_await next_frame();
    if (consent_at_creation_ == 0 || consent_at_creation_ == 1) {
        set_active(GDPRDialoge, false);
        // Has to come before InitAllAds, which only caches Chartboost ads and does not create the
        // SDK.
        CreateChartboost();
        InitAllAds();
        // The move is bound to a delay and not to the networks, so a slow or failed network start
        // cannot hold the player on this screen.
        invoke("SceneLoad", sceneLoadDelayTime, [this] { SceneLoad(); });
    }
    CheckInterNet_Connectivity();
}

// Runs when the player answers. The answer is stored first because InitAllAds reads it back for
// the journal, and the networks are told of it before InitAllAds starts them. Chartboost is the
// exception: it is created first and then receives its consent.
void AdsManager::SetGDPRActivation(bool isAgree) {
    engine().prefs().set_int(ads_internal::kGdprPolicy, isAgree ? 1 : 0);
    if (Enable_ChartboostAdNetwork) {
        CreateChartboost();
        if (auto* chartboost = sdk<ChartboostSdk>()) {
            // The one answer decides both Chartboost settings: yes gives behavioral ads and opt-in
            // to sale, no gives non-behavioral ads and opt-out of sale.
            chartboost->add_data_use_consent(isAgree ? ChartboostGdprConsent::kBehavioral
                                                     : ChartboostGdprConsent::kNonBehavioral);
            chartboost->add_data_use_consent(isAgree ? ChartboostCcpaConsent::kOptInSale
                                                     : ChartboostCcpaConsent::kOptOutSale);
            mediation_.consent_sent(AdNetwork::kChartboost,
                                    isAgree ? "behavioral, opt-in sale" : "non-behavioral, opt-out sale");
        }
    }
    if (Enable_ApplovinAdNetwork) {
        auto* applovin = sdk<AppLovinSdk>();
        // AppLovin is told only when it is already initialized and its configuration says that the
        // consent dialog applies; otherwise nothing is sent or recorded.
        if (applovin != nullptr && applovin->is_initialized() &&
            applovin->configuration().consent_dialog_state == MaxConsentDialogState::kApplies) {
            applovin->set_has_user_consent(isAgree);
            mediation_.consent_sent(AdNetwork::kAppLovin, isAgree ? "user consent: yes" : "user consent: no");
        }
    }
    if (Enable_UnityAdNetwork) {
        if (auto* unity = sdk<UnityAdsSdk>()) {
            // Unity takes the consent as metadata, with the text "true" or "false". It is set here
            // so that it is in place before InitUnityAd initializes the SDK.
            UnityMetaData gdpr;
            gdpr.category = "gdpr";
            gdpr.set("consent", isAgree ? "true" : "false");
            unity->set_metadata(gdpr);
            mediation_.consent_sent(AdNetwork::kUnity, isAgree ? "gdpr.consent=true" : "gdpr.consent=false");
        }
    }
    if (Enable_AdcolonyAdNetwork) {
        // Changes only the local options; they reach AdColony when ConfigureAds_Adcolony passes
        // them to configure, so this has to come before InitAllAds.
        appOptions.set_privacy_consent_string(AdColonyPrivacyFramework::kGdpr, isAgree ? "1" : "0");
        appOptions.set_privacy_framework_required(AdColonyPrivacyFramework::kGdpr, isAgree);
        mediation_.consent_sent(AdNetwork::kAdColony,
                                isAgree ? "GDPR \"1\", required" : "GDPR \"0\", not required");
    }
    set_active(GDPRDialoge, false);
    InitAllAds();
    invoke("SceneLoad", sceneLoadDelayTime, [this] { SceneLoad(); });
}

// Both start paths end up here, after CreateChartboost. Each call checks its own network switch.
// The consent report comes last because InitializeGoogleMobileAds records AdMob's consent text on
// the way, and an earlier report would miss it.
void AdsManager::InitAllAds() {
    debug_log("Initialization of All ads At adsmanager");
    InitializeGoogleMobileAds();
    InitApplovin();
    InitUnityAd();
    ConfigureAds_Adcolony();
    Cache_ChartBoostAds();
    // What each network was told of the player's answer in this run, for the journal.
    mediation_.consent_given(engine().prefs().get_int(ads_internal::kGdprPolicy, -1) == 1, network_switches(),
                             now());
}

void AdsManager::InitializeGoogleMobileAds() {
    if (!Enable_AdmobAdNetwork) {
        return;
    }
    debug_log("InitializeGoogleMobileAds At Adsmanager");
    if (auto* admob = sdk<AdmobSdk>()) {
        mediation_.start_requested(AdNetwork::kAdmob, now());
        // The npa value is read from a request built for this purpose, so the record is taken from
        // the same source as the requests themselves.
        mediation_.consent_sent(AdNetwork::kAdmob,
                                "npa=" + admob_request().extras["npa"] + " on each request");
        // The answer may arrive after this layer is gone. The Ref then yields null and the
        // callback does nothing, where a captured raw pointer would dangle.
        Ref<AdsManager> self(this);
        admob->initialize([self](const AdmobInitStatus& status) {
            if (AdsManager* ads = self.get()) {
                ads->on_admob_started(status);
            }
        });
    }
}

// The first AdMob loads wait for this callback. Any status counts as a successful start; its text
// is only logged.
void AdsManager::on_admob_started(const AdmobInitStatus& status) {
    mediation_.started(AdNetwork::kAdmob, true, now());
    debug_log("Google Mobile ads initialized status : " + status.text);
    RequestBanner_Admob();
    Request_MediumRectBanner_Admob();
    RequestInterstitial_Admob();
    Request_Admob_RewardAdVideo();
    RequestNativeAd();
}

void AdsManager::InitApplovin() {
    if (!Enable_ApplovinAdNetwork) {
        return;
    }
    debug_log("InitApplovin Interstitial At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        mediation_.start_requested(AdNetwork::kAppLovin, now());
        // The key is set before initialize, which needs it to identify the app.
        applovin->set_sdk_key(applovin_Key);
        applovin->initialize();
    }
}

void AdsManager::InitUnityAd() {
    if (!Enable_UnityAdNetwork) {
        return;
    }
    debug_log("InitUnityAd At AdsManager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        // Stays empty when there is no listener, which is why each handler is tested before it is
        // called: calling an empty std::function throws.
        UnityAdsInitializationReceiver inner;
        if (UnityAdsEventListener* listener = unityAdEventListener.get()) {
            inner = listener->initialization_receiver();
        }
        // The ad layer hears the start as well, before the listener's first loads.
        Ref<AdsManager> self(this);
        UnityAdsInitializationReceiver receiver;
        // Holds copies of self and inner because this method returns before the SDK answers. The
        // tracker is told first, so the start stands in the journal ahead of any request the
        // listener makes. If the layer is gone, the listener is still called.
        receiver.on_initialization_complete = [self, inner] {
            if (AdsManager* ads = self.get()) {
                ads->mediation_.started(AdNetwork::kUnity, true, ads->now());
            }
            if (inner.on_initialization_complete) {
                inner.on_initialization_complete();
            }
        };
        // The tracker learns only that the start failed; the error and its message go to the
        // listener alone.
        receiver.on_initialization_failed = [self, inner](UnityAdsInitializationError error,
                                                          const std::string& message) {
            if (AdsManager* ads = self.get()) {
                ads->mediation_.started(AdNetwork::kUnity, false, ads->now());
            }
            if (inner.on_initialization_failed) {
                inner.on_initialization_failed(error, message);
            }
        };
        mediation_.start_requested(AdNetwork::kUnity, now());
        unity->initialize(UnityAd_App_Id, TestAdsEnable, true, std::move(receiver));
    }
}

void AdsManager::ConfigureAds_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("**** Configure ADC SDK ****");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        mediation_.start_requested(AdNetwork::kAdColony, now());
        // AdColony is given its zones at configuration, so a zone that is to be requested later
        // belongs in this list.
        adcolony->configure(Adcolony_AppID, appOptions,
                            {Adcolony_Interstitial_ID, Adcolony_Banner_ID, Adcolony_RewardedVideo_ID});
    }
}

void AdsManager::Cache_ChartBoostAds() {
    if (!Enable_ChartboostAdNetwork) {
        return;
    }
    debug_log("Cache_ChartBoostAds At Adsmanager");
    if (sdk<ChartboostSdk>() != nullptr) {
        // The first interstitial is asked for explicitly. From then on automatic caching refills
        // by itself, so the tracker can see fills without a matching request.
        cache_chartboost_interstitial();
        sdk<ChartboostSdk>()->set_auto_cache_ads(true);
    }
}

void AdsManager::CreateChartboost() {
    if (!Enable_ChartboostAdNetwork) {
        return;
    }
    debug_log("Create Chartboost At Adsmanager");
    if (auto* chartboost = sdk<ChartboostSdk>()) {
        mediation_.start_requested(AdNetwork::kChartboost, now());
        chartboost->create(chartboost_Appid, chartboost_App_Signature);
    }
}

// Works in two steps: the cheap reachability test rules out a device with no route, and only then
// does a real request show whether the internet answers. On the early return isActive_AdSplash
// keeps its value.
void AdsManager::CheckInterNet_Connectivity() {
    // No connectivity service, or no route out: the device counts as offline for the run.
    const Connectivity* connectivity = sdk<Connectivity>();
    if (connectivity == nullptr || connectivity->reachability() == Reachability::kNotReachable) {
        debug_log("mobile internet is off");
        return;
    }
    debug_log("mobile internet is on");
    start_sequence(CheckInternetConnection([this](bool available) {
        debug_log(available ? "Internet Available!" : "Internet Not Available");
        isActive_AdSplash = available;
    }));
}

TimedSequence AdsManager::CheckInternetConnection(std::function<void(bool)> action) {
    // The completion arrives through the main-thread queue; the shared result outlives this
    // sequence if the ad layer goes first, and the client bounds the wait by its timeouts.
    auto result = std::make_shared<std::optional<bool>>();
    HttpClient* http = sdk<HttpClient>();
    if (http == nullptr) {
        *result = false;  // no network service: the request cannot be made
    } else {
        HttpOptions options;
        options.connect_timeout_seconds = kProbeTimeoutSeconds;
        options.timeout_seconds = kProbeTimeoutSeconds;
        http->get(
            probe_url, [result](const HttpResponse& response) { *result = response.ok; }, options);
    }
    // The optional has three states: empty while waiting, then true or false. Testing has_value
    // rather than the value lets a failed request end the wait too, and the false set without a
    // client ends it at once, so the action still gets its answer.
    std::function<bool()> answered = [result] { return result->has_value(); };
    co_await wait_until(answered);
    const bool available = result->value_or(false);
    always_log(available ? "Success on internet check" : "Error on internet check");
    action(available);
}

void AdsManager::SceneLoad() {
    debug_log("splash deactive");
    if (!move_after_start_up) {
        return;
    }
    // Without a configured screen the next one in order is loaded: from screen 0 that is screen 1.
    engine().screens().load(scene_load_screen.value_or(engine().screens().current() + 1));
}

}  // namespace convoy
