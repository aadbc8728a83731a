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
// The standard AdMob banner, 320 wide and 50 high.
constexpr AdmobAdSize kAdmobBannerSize{320, 50};
constexpr AdmobAdSize kAdmobMediumRectSize{200, 200};

// What sets the AdMob banner (kBanner) and medium rectangle (kMrec) apart: the class-wide
// view field, the configured unit, size and position, and the listener's registration.
struct AdmobView {
    // A reference to the class-wide field, so a view stored through this member replaces the one
    // AdsManager holds. With a copy, the field would keep the old view.
    std::shared_ptr<AdmobBannerView>& view;
    // Refers to the ad layer's own string, so the struct is meant for use within one call and must
    // not outlive the ad layer.
    const std::string& unit;
    AdmobAdSize size;
    AdmobAdPosition position;
    // Handed on to begin_admob_load, so the shared request code needs no branch on the format.
    void (AdmobEvent::*register_events)();
};

// Every format other than kBanner is treated as the medium rectangle, so callers must pass kBanner
// or kMrec only.
[[nodiscard]] AdmobView admob_view(AdsManager& ads, AdFormat format) {
    if (format == AdFormat::kBanner) {
        return {AdsManager::admob_BannerView, ads.AdmobBanner_Id, kAdmobBannerSize, ads.Admob_BannerPosition,
                &AdmobEvent::RegisterAdmobBannerEvent};
    }
    return {AdsManager::admob_MediumRectBannerView, ads.Admob_MediumRectBanner_Id, kAdmobMediumRectSize,
            ads.Admob_MediumRectBannerPosition, &AdmobEvent::RegisterAdmob_MediumRect_BannerEvent};
}

// The same for AppLovin's banner and medium rectangle: the unit, the loaded flag the
// listener keeps, and the SDK's show and hide.
struct ApplovinView {
    const std::string& unit;
    // Copied when the struct is built, unlike the unit, so a load that ends afterwards is not seen
    // through it.
    bool loaded;
    // Pointers to members, called as (applovin->*kind.show)(kind.unit), which lets one function
    // serve both formats.
    void (AppLovinSdk::*show)(const std::string&);
    void (AppLovinSdk::*hide)(const std::string&);
};

[[nodiscard]] ApplovinView applovin_view(const AdsManager& ads, AdFormat format) {
    if (format == AdFormat::kBanner) {
        return {ads.applovin_Banner_Id, ads.ApplovinBannerLoaded, &AppLovinSdk::show_banner,
                &AppLovinSdk::hide_banner};
    }
    return {ads.applovin_mRecBanner_Id, ads.Applovin_mRecBannerLoaded, &AppLovinSdk::show_mrec,
            &AppLovinSdk::hide_mrec};
}
}  // namespace

// Shows the first banner that is ready in the order AdMob, Unity, AppLovin, AdColony. Readiness is
// asked of the SDK for Unity and read from a flag for the others. With AdMob switched on but not
// loaded and both Unity and AppLovin loaded, Unity's goes up and AppLovin's is not considered.
void AdsManager::ShowBanner() {
    debug_log("ShowBanner At Adsmanager");
    // The choice looks at the banner switch and the loaded flag only; the chosen show then
    // applies its full gate, and no other network is tried when that gate is closed.
    auto* unity = sdk<UnityAdsSdk>();
    if (EnableAdmob_Banner && AdmobBannerLoaded) {
        ShowAdmob_Banner();
        // Must follow the show, since it reads the showing status that a successful show has just
        // recorded.
        keep_one_banner(AdNetwork::kAdmob);
    } else if (EnableUnity_Banner && unity != nullptr && unity->banner_is_loaded()) {
        Show_Unity_Banner();
        keep_one_banner(AdNetwork::kUnity);
    } else if (EnableApplovin_Banner && ApplovinBannerLoaded) {
        Show_Banner_Applovin();
        keep_one_banner(AdNetwork::kAppLovin);
    } else if (EnableAdcolony_Banner && AdcolonyBannerLoaded) {
        Show_Banner_Adcolony();
        keep_one_banner(AdNetwork::kAdColony);
    } else {
        // Nothing is ready, so all four networks are asked and a later ShowBanner can choose among
        // those that loaded. A network that is switched off returns from its own request without
        // loading.
        RequestBanner_Admob();
        Request_BannerAd_Adcolony();
        Request_UnityBannerAd();
        Initialize_Banner_Applovin();
        always_log("No banner shown");
    }
}

// A banner that loads late (a failed load tried again fills after another network's banner
// went up) is shown by the next ShowBanner ahead of the one standing in: without this the
// stand-in would stay up under it, two banners in one slot. When the chosen show's own gate
// keeps it down, what stands in stays.
void AdsManager::keep_one_banner(AdNetwork kept) {
    if (!mediation_.status(kept, AdFormat::kBanner).showing) {
        return;
    }
    using Hide = void (AdsManager::*)();
    // Pairs each network with its hide. A further banner network needs an entry here, or its
    // banner would stay up beside the chosen one.
    const std::pair<AdNetwork, Hide> hides[] = {{AdNetwork::kAdmob, &AdsManager::HideAdmob_Banner},
                                                {AdNetwork::kUnity, &AdsManager::Hide_Unity_Banner},
                                                {AdNetwork::kAppLovin, &AdsManager::Hide_Banner_Applovin},
                                                {AdNetwork::kAdColony, &AdsManager::Hide_Banner_Adcolony}};
    for (const auto& [network, hide] : hides) {
        // With Unity's banner up and AdMob's just shown, kept is AdMob, so only Hide_Unity_Banner
        // runs. Without the first test the loop would also take down the banner that was just
        // shown.
        if (network != kept && mediation_.status(network, AdFormat::kBanner).showing) {
            (this->*hide)();
        }
    }
}

// Hides all four without asking which one is up; each hide checks for its own view or SDK and
// copes with having nothing to take down.
void AdsManager::HideBanner() {
    debug_log("HideBanner At Adsmanager");
    HideAdmob_Banner();
    Hide_Unity_Banner();
    Hide_Banner_Applovin();
    Hide_Banner_Adcolony();
}

// Shows the named network directly, past the order in ShowBanner and without keep_one_banner, so
// another network's banner stays up beside it. The network's own switches still apply.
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

// Takes down the named network's banner only and leaves the others as they are.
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

// Tries the named network first. When that one has nothing usable, it is asked for again and the
// other network is told to show in its place.
void AdsManager::ShowBanner_MediumRect(mRec_Ads_Network mRec_network) {
    debug_log("Show Medium Rect Banner At Adsmanager");
    switch (mRec_network) {
        case mRec_Ads_Network::applovin:
            if (Applovin_mRecBannerLoaded) {
                Show_mRecBanner_Applovin();
            } else {
                // Asks for AppLovin's rectangle for a later call, while AdMob's fills in now if a
                // view of it already exists.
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

// Both are hidden, because either network may be standing in for the other.
void AdsManager::HideBanner_MediumRect() {
    debug_log("Hide Medium Rect Banner At Adsmanager");
    HideAdmob_MediumRectBanner();
    Hide_mRecBanner_Applovin();
}

// Goes straight to the named network: no other one stands in when it has nothing to show.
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
    // The network's switch and the format's switch must both be on. The show repeats this test, so
    // switching either off after a load also keeps the loaded banner from being shown.
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("RequestBanner Admob At Adsmanager");
    request_admob_view(AdFormat::kBanner);
}

void AdsManager::ShowAdmob_Banner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_Banner) {
        return;
    }
    debug_log("ShowAdmob_Banner At Adsmanager");
    show_admob_view(AdFormat::kBanner);
}

// Hides take what is on screen down whatever the switches say: a network switched off keeps
// no banner up.
void AdsManager::HideAdmob_Banner() {
    debug_log("HideAdmob_Banner At Adsmanager");
    hide_admob_view(AdFormat::kBanner);
}

void AdsManager::Request_MediumRectBanner_Admob() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("Request MediumRectBanner Admob At Adsmanager");
    request_admob_view(AdFormat::kMrec);
}

void AdsManager::ShowAdmob_MediumRectBanner() {
    if (!Enable_AdmobAdNetwork || !EnableAdmob_MediumRectBanner) {
        return;
    }
    debug_log("ShowAdmob Medium RectBanner At Adsmanager");
    show_admob_view(AdFormat::kMrec);
}

void AdsManager::HideAdmob_MediumRectBanner() {
    debug_log("HideAdmob MediumRectBanner At Adsmanager");
    hide_admob_view(AdFormat::kMrec);
}

// Replaces the format's view with a new, hidden one and starts its load. It serves first requests
// as well as repeats after a failure, so a view may or may not exist on entry.
void AdsManager::request_admob_view(AdFormat format) {
    auto* admob = sdk<AdmobSdk>();
    // Returning before anything is touched leaves the present view and its recorded status as they
    // were.
    if (admob == nullptr) {
        return;
    }
    const AdmobView kind = admob_view(*this, format);
    const std::string unit = TestAdsEnable ? kAdmobTestBannerId : kind.unit;
    if (kind.view) {
        // Destroyed explicitly, because overwriting the shared pointer would not end a view that
        // another owner still holds.
        kind.view->destroy();
    }
    kind.view = admob->create_banner_view(unit, kind.size, kind.position);
    // The view just replaced may have been on screen. Without this, the status would still say
    // showing, and keep_one_banner would act on a banner that no longer exists.
    mediation_.hidden(AdNetwork::kAdmob, format);
    // Yields the request that load needs and is given the view and its event registration, so it
    // has to run before the load.
    const AdmobRequest request = begin_admob_load(*kind.view, format, unit, kind.register_events);
    kind.view->load(request);
    // An AdMob view appears by itself once it has loaded; hiding it here keeps it down until
    // show_admob_view is called.
    kind.view->hide();
}

void AdsManager::show_admob_view(AdFormat format) {
    const std::shared_ptr<AdmobBannerView>& view = admob_view(*this, format).view;
    // A view whose load failed is asked for again by its show.
    if (!view) {
        return;
    }
    // Goes through the public request, which tests the switches again. Nothing goes up in this
    // call, because the new view starts hidden; a later show brings it up.
    if (load_failed(AdNetwork::kAdmob, format)) {
        format == AdFormat::kBanner ? RequestBanner_Admob() : Request_MediumRectBanner_Admob();
        return;
    }
    view->show();
    // The view is told to show even while its load is under way, but it counts as showing only
    // when it holds an ad. Otherwise keep_one_banner could take down a visible banner in favour of
    // an empty view.
    if (view->is_loaded()) {
        note_shown(AdNetwork::kAdmob, format);
    }
}

void AdsManager::hide_admob_view(AdFormat format) {
    // The view is null until a first request has been made; the status is cleared in either case.
    if (const std::shared_ptr<AdmobBannerView>& view = admob_view(*this, format).view) {
        view->hide();
    }
    mediation_.hidden(AdNetwork::kAdmob, format);
}

// --- Unity Ads ---------------------------------------------------------------------------

void AdsManager::Request_UnityBannerAd() {
    if (!Enable_UnityAdNetwork || !EnableUnity_Banner) {
        return;
    }
    debug_log("Load Unity Banner At Adsmanager");
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_set_position(unity_BannerPosition);
        // The lambdas hold this handle rather than `this`, since the load may end after the ad
        // layer is gone; get() then gives null and the result is dropped.
        Ref<AdsManager> self(this);
        UnityBannerLoadReceiver receiver;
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
        // Recorded before the load starts, so a result that arrives during banner_load is not
        // overwritten by a late "requested".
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
        // Set at each show as well as at the load, so a change of unity_BannerPosition in between
        // is passed on.
        unity->banner_set_position(unity_BannerPosition);
        if (unity->banner_is_loaded()) {
            unity->banner_show(Unity_Banner_PlacementId);
            note_shown(AdNetwork::kUnity, AdFormat::kBanner);
        } else if (load_failed(AdNetwork::kUnity, AdFormat::kBanner)) {
            Request_UnityBannerAd();
        }
    }
}

void AdsManager::Hide_Unity_Banner() {
    if (auto* unity = sdk<UnityAdsSdk>()) {
        unity->banner_hide();
    }
    // Cleared even when the SDK is absent, so the status cannot go on reporting a banner that
    // nothing can show.
    mediation_.hidden(AdNetwork::kUnity, AdFormat::kBanner);
}

// --- AppLovin MAX ------------------------------------------------------------------------

void AdsManager::Initialize_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Initialize Applovin Banner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // Creating the banner starts over, so it counts as hidden and requested from here on. Both
        // are recorded before create_banner, so that a quick result lands on top of them.
        mediation_.hidden(AdNetwork::kAppLovin, AdFormat::kBanner);
        mediation_.requested(AdNetwork::kAppLovin, AdFormat::kBanner, applovin_Banner_Id, now());
        applovin->create_banner(applovin_Banner_Id, applovin_BannerPosition);
        // MAX takes this setting as text and per ad unit; "true" turns on adaptive banners for
        // this one.
        applovin->set_banner_extra_parameter(applovin_Banner_Id, "adaptive_banner", "true");
        // Opaque mid grey, seen wherever the ad does not fill the banner's area.
        applovin->set_banner_background_color(applovin_Banner_Id, MaxColor{0.5F, 0.5F, 0.5F, 1.0F});
    }
}

void AdsManager::Show_Banner_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_Banner) {
        return;
    }
    debug_log("Show Applovin Banner At Adsmanager");
    show_applovin_view(AdFormat::kBanner);
}

void AdsManager::Hide_Banner_Applovin() {
    debug_log("Hide Applovin Banner At Adsmanager");
    hide_applovin_view(AdFormat::kBanner);
}

void AdsManager::InitializeMRecAds_Applovin() {
    if (!Enable_ApplovinAdNetwork || !EnableApplovin_mRectBanner) {
        return;
    }
    debug_log("Initialize Applovin mRecBanner At Adsmanager");
    if (auto* applovin = sdk<AppLovinSdk>()) {
        // Same order as for the banner: the status is settled first, then the view is created.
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
    show_applovin_view(AdFormat::kMrec);
}

void AdsManager::Hide_mRecBanner_Applovin() {
    debug_log("Hide Applovin mRecBanner At Adsmanager");
    hide_applovin_view(AdFormat::kMrec);
}

void AdsManager::show_applovin_view(AdFormat format) {
    // Read before any repeated request, so kind.loaded below is the flag as it stood on entry.
    const ApplovinView kind = applovin_view(*this, format);
    // A failed load is asked for again first; the show goes to the SDK either way (it shows
    // the view once that loads).
    if (load_failed(AdNetwork::kAppLovin, format)) {
        format == AdFormat::kBanner ? Initialize_Banner_Applovin() : InitializeMRecAds_Applovin();
    }
    if (auto* applovin = sdk<AppLovinSdk>()) {
        (applovin->*kind.show)(kind.unit);
        // The status is recorded only if an ad was loaded on entry. When the load is still under
        // way, the SDK has its show order, but this call does not count the view as showing.
        if (kind.loaded) {
            note_shown(AdNetwork::kAppLovin, format);
        }
    }
}

void AdsManager::hide_applovin_view(AdFormat format) {
    const ApplovinView kind = applovin_view(*this, format);
    // Sent whether or not an ad has loaded, since an earlier show may still be waiting for its
    // load.
    if (auto* applovin = sdk<AppLovinSdk>()) {
        (applovin->*kind.hide)(kind.unit);
    }
    mediation_.hidden(AdNetwork::kAppLovin, format);
}

// --- AdColony ----------------------------------------------------------------------------

void AdsManager::Request_BannerAd_Adcolony() {
    if (!Enable_AdcolonyAdNetwork) {
        return;
    }
    debug_log("Request Adcolony Banner Ad");
    if (auto* adcolony = sdk<AdColonySdk>()) {
        mediation_.requested(AdNetwork::kAdColony, AdFormat::kBanner, Adcolony_Banner_ID, now());
        // The call hands back no view here. Showing and hiding work from adcolony_Banner_adView,
        // which this function does not set.
        adcolony->request_ad_view(Adcolony_Banner_ID, kAdColonyBannerSize, adcolony_BannerPosition,
                                  AdColonyAdOptions{});
    }
}

void AdsManager::Show_Banner_Adcolony() {
    if (!Enable_AdcolonyAdNetwork || !EnableAdcolony_Banner) {
        return;
    }
    debug_log("Show Banner Adcolony Ads At Adsmanager");
    // The view itself is the test here, while ShowBanner decides by AdcolonyBannerLoaded. With
    // neither a view nor a failed load, nothing happens, as a request may still be under way.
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
    if (adcolony_Banner_adView) {
        if (auto* adcolony = sdk<AdColonySdk>()) {
            adcolony->hide_ad_view(adcolony_Banner_adView);
        }
    }
    // Recorded outside the test for the view, so the status is cleared even when there was nothing
    // to hide.
    mediation_.hidden(AdNetwork::kAdColony, AdFormat::kBanner);
}

}  // namespace convoy
