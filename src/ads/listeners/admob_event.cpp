#include "ads/listeners/admob_event.h"

#include <fmt/format.h>

#include "ads/mediation/ads_manager.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/core/class_field_reset.h"
#include "platform/engine/engine.h"

namespace convoy {

Ref<AdmobEvent> AdmobEvent::instance;

namespace {
// The field is static, so without this reset its value would carry over from one engine to the
// next.
const ClassFieldReset kReset{[](Engine*) { AdmobEvent::instance = nullptr; }};

void trace(AdsManager* ads, const std::string& line) {
    // Silent without an ad layer or with its debug flag off. Callers build the text before the
    // call, so its cost is paid either way.
    if (ads != nullptr && ads->debugLogEnable) {
        ads->engine().log().write(line);
    }
}

// Runs `handler` on the listener if it still exists: a handler bound to an ad object may
// outlive the listener that bound it.
template <typename F>
auto on_listener(Ref<AdmobEvent> self, F handler) {
    // The Ref is captured by value and checked at each event, not at binding time. The event's
    // arguments follow the listener, so a handler for an event without arguments takes the
    // listener alone.
    return [self, handler](auto&&... args) {
        if (AdmobEvent* listener = self.get()) {
            handler(*listener, args...);
        }
    };
}
}  // namespace

void AdmobEvent::awake() {
    instance = this;
}

void AdmobEvent::register_view(Kind kind, const std::shared_ptr<AdmobAd>& ad) {
    if (!ad) {
        return;
    }
    Ref<AdmobEvent> self(this);
    const AdmobAd* sender = ad.get();  // the events belong to the ad, so it outlives each call
    Binding binding{kind, ad, {}};
    auto& ids = binding.connections;
    switch (kind) {
        case Kind::kBanner:
        case Kind::kMediumRect: {
            const bool mrec = kind == Kind::kMediumRect;
            ids.push_back(ad->on_loaded.bind(on_listener(self, [sender, mrec](AdmobEvent& l) {
                mrec ? l.HandleOnAdLoaded_MediumRectBanner(*sender) : l.HandleOnAdLoaded(*sender);
            })));
            ids.push_back(ad->on_failed_to_load.bind(
                on_listener(self, [sender, mrec](AdmobEvent& l, const std::string& message) {
                    mrec ? l.HandleOnAdFailedToLoad_MediumRectBanner(*sender, message)
                         : l.HandleOnAdFailedToLoad(*sender, message);
                })));
            ids.push_back(ad->on_opening.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleOnAdOpened(*sender); })));
            ids.push_back(ad->on_closed.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleOnAdClosed(*sender); })));
            ids.push_back(ad->on_leaving_application.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleOnAdLeavingApplication(*sender); })));
            break;
        }
        case Kind::kInterstitial:
            ids.push_back(ad->on_loaded.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleInterstitialLoaded(*sender); })));
            ids.push_back(ad->on_failed_to_load.bind(
                on_listener(self, [sender](AdmobEvent& l, const std::string& message) {
                    l.HandleInterstitialFailedToLoad(*sender, message);
                })));
            ids.push_back(ad->on_opening.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleInterstitialOpened(*sender); })));
            ids.push_back(ad->on_closed.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleInterstitialClosed(*sender); })));
            ids.push_back(ad->on_leaving_application.bind(on_listener(
                self, [sender](AdmobEvent& l) { l.HandleInterstitialLeftApplication(*sender); })));
            break;
        case Kind::kRewarded: {
            auto* rewarded = static_cast<AdmobRewardedAd*>(ad.get());
            ids.push_back(ad->on_loaded.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleRewardedAdLoaded(*sender); })));
            ids.push_back(ad->on_failed_to_load.bind(
                on_listener(self, [sender](AdmobEvent& l, const std::string& message) {
                    l.HandleRewardedAdFailedToLoad(*sender, message);
                })));
            ids.push_back(ad->on_opening.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleRewardedAdOpening(*sender); })));
            ids.push_back(rewarded->on_failed_to_show.bind(
                on_listener(self, [sender](AdmobEvent& l, const std::string& message) {
                    l.HandleRewardedAdFailedToShow(*sender, message);
                })));
            ids.push_back(rewarded->on_user_earned_reward.bind(
                on_listener(self, [sender](AdmobEvent& l, const AdmobReward& reward) {
                    l.HandleUserEarnedReward(*sender, reward.type, reward.amount);
                })));
            ids.push_back(ad->on_closed.bind(
                on_listener(self, [sender](AdmobEvent& l) { l.HandleRewardedAdClosed(*sender); })));
            break;
        }
    }
    bindings_.push_back(std::move(binding));
}

void AdmobEvent::deregister(Kind kind, const std::shared_ptr<AdmobAd>& ad) {
    if (!ad) {
        return;
    }
    // Forget bindings of ad objects that are gone, then undo the newest one on `ad` (its
    // connections unbind as the entry goes).
    std::erase_if(bindings_, [](const Binding& b) { return b.ad.expired(); });
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->kind != kind || it->ad.lock() != ad) {
            continue;
        }
        bindings_.erase(std::next(it).base());
        return;
    }
}

// Reads the static field at the moment of the call, so the new ad object has to be in it already.
// An empty field makes this a no-op.
void AdmobEvent::RegisterAdmobBannerEvent() {
    register_view(Kind::kBanner, AdsManager::admob_BannerView);
}
void AdmobEvent::RegisterAdmob_MediumRect_BannerEvent() {
    register_view(Kind::kMediumRect, AdsManager::admob_MediumRectBannerView);
}
void AdmobEvent::RegisterAdmob_InterstitialEvent() {
    register_view(Kind::kInterstitial, AdsManager::admob_Interstitial);
}
void AdmobEvent::RegisterAdmob_RewardAdEvent() {
    register_view(Kind::kRewarded, AdsManager::admob_RewardAd);
}
// The banner's deregistration undoes its registration like its three twins do.
void AdmobEvent::DeRegisterAdmobBannerEvent() {
    // Acts on whatever the field holds now. If the banner was replaced since it was registered, no
    // entry matches the new object and the old one keeps its handlers.
    deregister(Kind::kBanner, AdsManager::admob_BannerView);
}
void AdmobEvent::DeRegisterAdmob_MediumRect_BannerEvent() {
    deregister(Kind::kMediumRect, AdsManager::admob_MediumRectBannerView);
}
void AdmobEvent::DeRegisterAdmob_InterstitialEvent() {
    deregister(Kind::kInterstitial, AdsManager::admob_Interstitial);
}
void AdmobEvent::DeRegisterAdmob_RewardAdEvent() {
    deregister(Kind::kRewarded, AdsManager::admob_RewardAd);
}

void AdmobEvent::HandleOnAdLoaded(const AdmobAd& /*sender*/) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleAdLoaded event received");
    // The flag is set whether or not tracing is on; only the log line depends on debugLogEnable.
    if (ads != nullptr) {
        ads->AdmobBannerLoaded = true;
    }
}

void AdmobEvent::HandleOnAdFailedToLoad(const AdmobAd& /*sender*/, const std::string& message) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleFailedToReceiveAd event received with message: " + message);
    if (ads != nullptr) {
        // Clears the flag that an earlier successful load may have set, so a failed reload does
        // not leave the banner marked as loaded.
        ads->AdmobBannerLoaded = false;
    }
}

void AdmobEvent::HandleOnAdOpened(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdOpened event received");
}

// Serves the medium rectangle too, so the trace line does not tell which of the two was closed. No
// new banner is requested here.
void AdmobEvent::HandleOnAdClosed(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdClosed event received");
}

void AdmobEvent::HandleOnAdLeavingApplication(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdLeavingApplication event received");
}

void AdmobEvent::HandleOnAdLoaded_MediumRectBanner(const AdmobAd& /*sender*/) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleAdLoaded Admob Medium Rect event received");
    if (ads != nullptr) {
        ads->Admob_mRecBannerLoaded = true;
    }
}

void AdmobEvent::HandleOnAdFailedToLoad_MediumRectBanner(const AdmobAd& /*sender*/,
                                                         const std::string& message) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleFailedToReceiveAd Admob Medium Rect event received with message: " + message);
    if (ads != nullptr) {
        // Separate from AdmobBannerLoaded, so a failure of one format leaves the other's flag
        // alone.
        ads->Admob_mRecBannerLoaded = false;
    }
}

// Sets no flag, unlike the banner handlers: a loaded interstitial is only traced here.
void AdmobEvent::HandleInterstitialLoaded(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdLoaded admob interstital event received");
}

// Only traces the message; the next request comes from HandleInterstitialClosed, not from a
// failure.
void AdmobEvent::HandleInterstitialFailedToLoad(const AdmobAd& /*sender*/, const std::string& message) {
    trace(AdsManager::instance(),
          "HandleFailedToReceiveAd admob interstital event received with message: " + message);
}

void AdmobEvent::HandleInterstitialOpened(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdOpened admob interstital event received");
}

void AdmobEvent::HandleInterstitialClosed(const AdmobAd& /*sender*/) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleAdClosed admob interstital event received");
    if (ads != nullptr) {
        // Closing is the point at which the next interstitial is requested, so that one can be
        // loading before it is wanted.
        ads->RequestInterstitial_Admob();
    }
}

void AdmobEvent::HandleInterstitialLeftApplication(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleAdLeavingApplication admob interstital event received");
}

void AdmobEvent::HandleRewardedAdLoaded(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleRewardedAdLoaded admob Rewarded Video event received");
}

void AdmobEvent::HandleRewardedAdFailedToLoad(const AdmobAd& /*sender*/, const std::string& message) {
    trace(AdsManager::instance(),
          "HandleRewardedAdFailedToLoad admob Rewarded Video event received with message: " + message);
}

void AdmobEvent::HandleRewardedAdOpening(const AdmobAd& /*sender*/) {
    trace(AdsManager::instance(), "HandleRewardedAdOpening admob Rewarded Video event received");
}

// Neither requests a replacement nor raises the reward event.
void AdmobEvent::HandleRewardedAdFailedToShow(const AdmobAd& /*sender*/, const std::string& message) {
    trace(AdsManager::instance(),
          "HandleRewardedAdFailedToShow admob Rewarded Video event received with message: " + message);
}

void AdmobEvent::HandleRewardedAdClosed(const AdmobAd& /*sender*/) {
    AdsManager* ads = AdsManager::instance();
    trace(ads, "HandleRewardedAdClosed admob Rewarded Video event received");
    if (ads != nullptr) {
        // Runs on every close, whether or not a reward was earned, because the reward arrives
        // through its own event.
        ads->Request_Admob_RewardAdVideo();
    }
}

// Raises the reward event once per call, whatever the type and amount, which are used only in the
// trace. The event is static, so it is raised even when there is no AdsManager instance.
void AdmobEvent::HandleUserEarnedReward(const AdmobAd& /*sender*/, const std::string& type, double amount) {
    AdsManager* ads = AdsManager::instance();
    // Without a subscriber the reward is not held back for later; only the closing trace line is
    // written.
    if (AdsManager::RewardedVideoComplete.has_subscribers()) {
        trace(ads, "Admob Rewarded Video Ad complete event called");
        AdsManager::RewardedVideoComplete.invoke();
    }
    // The amount in its shortest general form: 1 -> "1", 2.5 -> "2.5".
    trace(ads, fmt::format("HandleRewardedAdRewarded event admob Rewarded Video received for {} {}", amount,
                           type));
}

}  // namespace convoy
