// Banners and medium rectangles: the banner order across four networks, the medium
// rectangle with the other network standing in, and each network's request, show and hide.
// Requests load without showing; visibility changes only through the show and hide
// operations.

#include "ads/listeners/admob_event.h"
#include "ads/mediation/ads_internal.h"

namespace convoy {

namespace {
// The network's published sample banner unit, used in test mode for the banner and the
// medium rectangle alike.
constexpr const char* kAdmobTestBannerId = "ca-app-pub-3940256099942544/6300978111";
constexpr AdmobAdSize kAdmobBannerSize{320, 50};
constexpr AdmobAdSize kAdmobMediumRectSize{200, 200};
}  // namespace

// Takes the first network, in the order AdMob, Unity, AppLovin, AdColony, whose banner switch is
// on and whose banner is loaded. With AdMob still loading and both Unity and AppLovin loaded,
// Unity's banner goes up and AppLovin is not looked at. Unity's state comes from its SDK, hence
// the null check; the other three are read from flags on the manager.
void AdsManager::ShowBanner() {
    debug_log("ShowBanner At Adsmanager");
    // The choice looks at the banner switch and the loaded flag only; the chosen show then
    // applies its full gate, and no other network is tried when that gate is closed.
    auto* unity = sdk<UnityAdsSdk>();
    if (EnableAdmob_Banner && AdmobBannerLoaded) {
        ShowAdmob_Banner();
    } else if (EnableUnity_Banner && unity != nullptr && unity->banner_is_loaded()) {
        Show_Unity_Banner();
    } else if (EnableApplovin_Banner && ApplovinBannerLoaded) {
        Show_Banner_Applovin();
    } else if (EnableAdcolony_Banner && AdcolonyBannerLoaded) {
        Show_Banner_Adcolony();
    } else {
        // With nothing loaded, the four networks are asked so that a later call has something to
        // choose from. None of these requests puts a banner up, so the caller has to call
        // ShowBanner again.
        RequestBanner_Admob();
        Request_BannerAd_Adcolony();
        Request_UnityBannerAd();
        Initialize_Banner_Applovin();
        always_log("No banner shown");
    }
}

void AdsManager::HideBanner() {
    debug_log("HideBanner At Adsmanager");
    // Hiding on all four networks spares the caller from knowing which one ShowBanner picked. Each
    // hide copes with its view or SDK being absent, so no check is needed here.
    HideAdmob_Banner();
    Hide_Unity_Banner();
    Hide_Banner_Applovin();
    Hide_Banner_Adcolony();
}

// Skips the order and the loaded checks of ShowBanner and goes straight to the named network. That
// network's own show still applies its switches and may do nothing.
void AdsManager::ShowBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork) {
    switch (bannerNetwork) {
        case Banner_Ads_Networks::Admob:
            ShowAdmob_Banner();
            break;
        case Banner_Ads_Networks::Unity:
            Show_Unity_Banner();
            break;
        case Banner_Ads_Networks::adcolony:
            Show_Banner_Adcolony();
            break;
        case Banner_Ads_Networks::applovin:
            Show_Banner_Applovin();
            break;
        case Banner_Ads_Networks::none:
            break;
    }
}

void AdsManager::HideBanner_ForTestingOnly(Banner_Ads_Networks bannerNetwork) {
    switch (bannerNetwork) {
        case Banner_Ads_Networks::Admob:
            HideAdmob_Banner();
            break;
        case Banner_Ads_Networks::Unity:
            Hide_Unity_Banner();
            break;
        case Banner_Ads_Networks::adcolony:
            Hide_Banner_Adcolony();
            break;
        case Banner_Ads_Networks::applovin:
            Hide_Banner_Applovin();
            break;
        case Banner_Ads_Networks::none:
            break;
    }
}

// The network asked for is tried first and the other one stands in. The two cases test readiness
// differently: AppLovin by its loaded flag, AdMob by the existence of a view whose load has not
// failed.
void AdsManager::ShowBanner_MediumRect(mRec_Ads_Network mRec_network) {
    debug_log("Show Medium Rect Banner At Adsmanager");
    switch (mRec_network) {
        case mRec_Ads_Network::applovin:
            if (Applovin_mRecBannerLoaded) {
                Show_mRecBanner_Applovin();
            } else {
                // The AppLovin request is for a later call; AdMob's rectangle stands in for this
                // one. If AdMob has no view either, ShowAdmob_MediumRectBanner returns without
                // asking for one, and nothing appears.
                InitializeMRecAds_Applovin();
                ShowAdmob_MediumRectBanner();
            }
            break;
        case mRec_Ads_Network::Admob:
            // The view's existence counts, loaded or on its way; a view whose load failed is
            // no medium rectangle, so it is asked for again and AppLovin's stands in.
            if (admob_MediumRectBannerView && !load_failed(AdNetwork::kAdmob, AdFormat::kMrec)) {
                ShowAdmob_MediumRectBanner();
            } else {
                Request_MediumRectBanner_Admob();
                Show_mRecBanner_Applovin();
            }
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

void AdsManager::HideBanner_MediumRect() {
    debug_log("Hide Medium Rect Banner At Adsmanager");
    HideAdmob_MediumRectBanner();
    Hide_mRecBanner_Applovin();
}

void AdsManager::Show_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork) {
    switch (mRecbannerNetwork) {
        case mRec_Ads_Network::applovin:
            Show_mRecBanner_Applovin();
            break;
        case mRec_Ads_Network::Admob:
            ShowAdmob_MediumRectBanner();
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

// Unlike the matching show, this works with the network switched off, because the hide functions
// do not look at the switches.
void AdsManager::Hide_mRecBanner_ForTestingOnly(mRec_Ads_Network mRecbannerNetwork) {
    switch (mRecbannerNetwork) {
        case mRec_Ads_Network::applovin:
            Hide_mRecBanner_Applovin();
            break;
        case mRec_Ads_Network::Admob:
            HideAdmob_MediumRectBanner();
            break;
        case mRec_Ads_Network::none:
            break;
    }
}

// --- AdMob -------------------------------------------------------------------------------

void AdsManager::RequestBanner_Admob() {
    // Replaces the view with a new one and starts its load, hidden. Both the network switch and
    // the banner switch must be on.
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("RequestBanner Admob At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    const std::string unit = TestAdsEnable ? kAdmobTestBannerId : AdmobBanner_Id;
    // The old view must be destroyed while the pointer still leads to it; the assignment below
    // drops that pointer.
    if (admob_BannerView) {
        admob_BannerView->destroy();
    }
    admob_BannerView = admob->create_banner_view(unit, kAdmobBannerSize, Admob_BannerPosition);
    // Tracking, the journal's request entry and the listener registration come before load(), so
    // that a result finds them in place however soon it arrives.
    track_admob(*admob_BannerView, AdFormat::kBanner);
    // Any earlier banner went down with the old view and the new one starts hidden, so the record
    // is set to hidden before the new request is entered.
    mediation_.hidden(AdNetwork::kAdmob, AdFormat::kBanner);
    mediation_.requested(AdNetwork::kAdmob, AdFormat::kBanner, unit, now());
    const AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        listener->RegisterAdmobBannerEvent();
    } else {
        // Without the listener, AdmobBannerLoaded is not set by this load, so ShowBanner can pass
        // AdMob over even when the ad has arrived.
        always_log(ads_internal::kNoAdmobListener);
    }
    admob_BannerView->load(request);
    // An AdMob banner view appears by itself once its ad loads; hiding it keeps it off the screen
    // until ShowAdmob_Banner.
    admob_BannerView->hide();
}

void AdsManager::ShowAdmob_Banner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("ShowAdmob_Banner At Adsmanager");
    // A banner whose load failed is asked for again by its show.
    if (!admob_BannerView) {
        return;
    }
    // The request swaps in a new hidden view, so there is nothing to show yet and this call ends.
    // The banner needs another show once it has loaded.
    if (load_failed(AdNetwork::kAdmob, AdFormat::kBanner)) {
        RequestBanner_Admob();
        return;
    }
    // show() also runs while the load is still under way, which undoes the hide made by the
    // request. The shown note waits for is_loaded(), so a view with no ad yet is not counted here.
    admob_BannerView->show();
    if (admob_BannerView->is_loaded()) {
        note_shown(AdNetwork::kAdmob, AdFormat::kBanner);
    }
}

// Hides take what is on screen down whatever the switches say: a network switched off keeps
// no banner up.
void AdsManager::HideAdmob_Banner() {
    debug_log("HideAdmob_Banner At Adsmanager");
    if (admob_BannerView) {
        admob_BannerView->hide();
    }
    mediation_.hidden(AdNetwork::kAdmob, AdFormat::kBanner);
}

void AdsManager::Request_MediumRectBanner_Admob() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("Request MediumRectBanner Admob At Adsmanager");
    auto* admob = sdk<AdmobSdk>();
    if (admob == nullptr) {
        return;
    }
    // In test mode this is the same unit as the banner's, so AdFormat::kMrec is what keeps the two
    // apart in the tracking and the journal.
    const std::string unit = TestAdsEnable ? kAdmobTestBannerId : Admob_MediumRectBanner_Id;
    // Follows the same order as RequestBanner_Admob: destroy the old view, attach tracking and
    // listener to the new one, then load and hide it.
    if (admob_MediumRectBannerView) {
        admob_MediumRectBannerView->destroy();
    }
    admob_MediumRectBannerView =
        admob->create_banner_view(unit, kAdmobMediumRectSize, Admob_MediumRectBannerPosition);
    track_admob(*admob_MediumRectBannerView, AdFormat::kMrec);
    mediation_.hidden(AdNetwork::kAdmob, AdFormat::kMrec);
    mediation_.requested(AdNetwork::kAdmob, AdFormat::kMrec, unit, now());
    const AdmobRequest request = admob_request();
    if (AdmobEvent* listener = AdmobEvent::instance.get()) {
        listener->RegisterAdmob_MediumRect_BannerEvent();
    } else {
        always_log(ads_internal::kNoAdmobListener);
    }
    admob_MediumRectBannerView->load(request);
    admob_MediumRectBannerView->hide();
}

void AdsManager::ShowAdmob_MediumRectBanner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("ShowAdmob Medium RectBanner At Adsmanager");
    if (!admob_MediumRectBannerView) {
        return;
    }
    if (load_failed(AdNetwork::kAdmob, AdFormat::kMrec)) {
        Request_MediumRectBanner_Admob();
        return;
    }
    admob_MediumRectBannerView->show();
    if (admob_MediumRectBannerView->is_loaded()) {
        note_shown(AdNetwork::kAdmob, AdFormat::kMrec);
    }
}

void AdsManager::HideAdmob_MediumRectBanner() {
    debug_log("HideAdmob MediumRectBanner At Adsmanager");
    if (admob_MediumRectBannerView) {
        admob_MediumRectBannerView->hide();
    }
    mediation_.hidden(AdNetwork::kAdmob, AdFormat::kMrec);
}

// --- Unity Ads ---------------------------------------------------------------------------

void AdsManager::Request_UnityBannerAd() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    debug_log("Load Unity Banner At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_set_position(unity_BannerPosition);
        // The load can end after the manager is gone. The callbacks hold this handle instead of a
        // bare `this` and do nothing once get() returns null.
        Ref<AdsManager> self(this);
        UnityBannerLoadReceiver receiver;
        // These callbacks feed the journal alone. Whether a banner is ready is asked of the SDK
        // through banner_is_loaded(), both in ShowBanner and in Show_Unity_Banner.
        receiver.on_loaded = [self] {
            if (AdsManager* ads = self.get()) {
                ads->mediation_.filled(AdNetwork::kUnity, AdFormat::kBanner, ads->now());
            }
        };
        receiver.on_error = [self](const std::string& message) {
            if (AdsManager* ads = self.get()) {
                ads->mediation_.failed(AdNetwork::kUnity, AdFormat::kBanner, message, ads->now());
            }
        };
        // Entered before banner_load so that a result reported at once still follows its request.
        mediation_.requested(AdNetwork::kUnity, AdFormat::kBanner, Unity_Banner_PlacementId, now());
        unity->banner_load(Unity_Banner_PlacementId, std::move(receiver));
    }
}

void AdsManager::Show_Unity_Banner() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    debug_log("Show_Unity_BannerWhenReady At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        // Set again at show time, so a change to unity_BannerPosition since the load takes effect.
        unity->banner_set_position(unity_BannerPosition);
        if (unity->banner_is_loaded()) {
            unity->banner_show(Unity_Banner_PlacementId);
            note_shown(AdNetwork::kUnity, AdFormat::kBanner);
        } else if (load_failed(AdNetwork::kUnity, AdFormat::kBanner)) {
            // Asks again after a failure; the new banner needs a later show. While a load is still
            // running neither branch is taken and nothing happens.
            Request_UnityBannerAd();
        }
    }
}

void AdsManager::Hide_Unity_Banner() {
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_hide();
    }
    mediation_.hidden(AdNetwork::kUnity, AdFormat::kBanner);
}

// --- AppLovin MAX ------------------------------------------------------------------------

void AdsManager::Initialize_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Initialize Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // create_banner both creates the banner and starts its load, so the record is set to
        // hidden and then requested beforehand.
        mediation_.hidden(AdNetwork::kAppLovin, AdFormat::kBanner);
        mediation_.requested(AdNetwork::kAppLovin, AdFormat::kBanner, applovin_Banner_Id, now());
        applovin->create_banner(applovin_Banner_Id, applovin_BannerPosition);
        applovin->set_banner_extra_parameter(applovin_Banner_Id, "adaptive_banner", "true");
        applovin->set_banner_background_color(applovin_Banner_Id, MaxColor{0.5F, 0.5F, 0.5F, 1.0F});
    }
}

void AdsManager::Show_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Show Applovin Banner At Adsmanager");
    // Unlike ShowAdmob_Banner, this does not return after asking again: show_banner follows in the
    // same call, on the newly created banner. The shown note still waits for the loaded flag.
    if (load_failed(AdNetwork::kAppLovin, AdFormat::kBanner)) {
        Initialize_Banner_Applovin();
    }
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->show_banner(applovin_Banner_Id);
        if (ApplovinBannerLoaded) {
            note_shown(AdNetwork::kAppLovin, AdFormat::kBanner);
        }
    }
}

void AdsManager::Hide_Banner_Applovin() {
    debug_log("Hide Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->hide_banner(applovin_Banner_Id);
    }
    mediation_.hidden(AdNetwork::kAppLovin, AdFormat::kBanner);
}

void AdsManager::InitializeMRecAds_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Initialize Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // Same order as in Initialize_Banner_Applovin, because create_mrec starts the load as
        // well.
        mediation_.hidden(AdNetwork::kAppLovin, AdFormat::kMrec);
        mediation_.requested(AdNetwork::kAppLovin, AdFormat::kMrec, applovin_mRecBanner_Id, now());
        applovin->create_mrec(applovin_mRecBanner_Id, applovin_mRecBanner_Position);
    }
}

void AdsManager::Show_mRecBanner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Show Applovin mRecBanner At Adsmanager");
    if (load_failed(AdNetwork::kAppLovin, AdFormat::kMrec)) {
        InitializeMRecAds_Applovin();
    }
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->show_mrec(applovin_mRecBanner_Id);
        if (Applovin_mRecBannerLoaded) {
            note_shown(AdNetwork::kAppLovin, AdFormat::kMrec);
        }
    }
}

void AdsManager::Hide_mRecBanner_Applovin() {
    debug_log("Hide Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        applovin->hide_mrec(applovin_mRecBanner_Id);
    }
    mediation_.hidden(AdNetwork::kAppLovin, AdFormat::kMrec);
}

// --- AdColony ----------------------------------------------------------------------------

void AdsManager::Request_BannerAd_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Banner Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        mediation_.requested(AdNetwork::kAdColony, AdFormat::kBanner, Adcolony_Banner_ID, now());
        // The call returns no view here: Show_Banner_Adcolony looks for it in
        // adcolony_Banner_adView, which this function does not set.
        adcolony->request_ad_view(Adcolony_Banner_ID, kAdColonyBannerSize, adcolony_BannerPosition,
                                  AdColonyAdOptions{});
    }
}

void AdsManager::Show_Banner_Adcolony() {
    if (!Enable_AdcolonyAdNetwork || !EnableAdcolony_Banner) {
        return;
    }
    debug_log("Show Banner Adcolony Ads At Adsmanager");
    // Holding a view handle counts as loaded, so the shown note needs no further test. With no
    // handle, a failed load is asked for again and one still running is left alone.
    if (adcolony_Banner_adView) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->show_ad_view(adcolony_Banner_adView);
            note_shown(AdNetwork::kAdColony, AdFormat::kBanner);
        }
    } else if (load_failed(AdNetwork::kAdColony, AdFormat::kBanner)) {
        Request_BannerAd_Adcolony();
    }
}

void AdsManager::Hide_Banner_Adcolony() {
    debug_log("Hide Adcolony Ads At Adsmanager");
    // The SDK hides by handle, so both the handle and the SDK are needed; the record is set to
    // hidden whether or not they are there.
    if (adcolony_Banner_adView) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->hide_ad_view(adcolony_Banner_adView);
        }
    }
    mediation_.hidden(AdNetwork::kAdColony, AdFormat::kBanner);
}

}  // namespace convoy
