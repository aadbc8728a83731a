#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/connection.h"
#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class AdmobAd;
struct AdmobReward;

// Receives the events of the AdMob ad objects that the ad layer creates (banner, medium
// rectangle, interstitial, rewarded ad) and turns them into the ad layer's loaded flags,
// the reload of a closed interstitial or rewarded ad, and the reward hand-off. The ad layer
// binds it to each new ad object, through the Register operations on `instance`, before it
// starts the load. Handlers run on the main thread (the SDK delivers through the
// main-thread queue) and act only on AdsManager::instance().
class AdmobEvent final : public Component {
public:
    // The listener the ad layer registers new ad objects with; a later one replaces an
    // earlier one. Empty once its listener is destroyed (reset by every new Engine).
    static Ref<AdmobEvent> instance;

    void awake() override;

    // Bind this listener's handlers to the ad object that the matching class-wide field of
    // AdsManager holds now; nothing when it holds none.
    void RegisterAdmobBannerEvent();
    void RegisterAdmob_MediumRect_BannerEvent();
    void RegisterAdmob_InterstitialEvent();
    void RegisterAdmob_RewardAdEvent();
    // Unbind exactly what the Register twin bound on the object that the field holds now.
    void DeRegisterAdmobBannerEvent();
    void DeRegisterAdmob_MediumRect_BannerEvent();
    void DeRegisterAdmob_InterstitialEvent();
    void DeRegisterAdmob_RewardAdEvent();

    // Banner (and the medium rectangle's opening, closed and leaving events).
    void HandleOnAdLoaded(const AdmobAd& sender);
    void HandleOnAdFailedToLoad(const AdmobAd& sender, const std::string& message);
    void HandleOnAdOpened(const AdmobAd& sender);
    void HandleOnAdClosed(const AdmobAd& sender);
    void HandleOnAdLeavingApplication(const AdmobAd& sender);
    // Medium rectangle.
    void HandleOnAdLoaded_MediumRectBanner(const AdmobAd& sender);
    void HandleOnAdFailedToLoad_MediumRectBanner(const AdmobAd& sender, const std::string& message);
    // Interstitial.
    void HandleInterstitialLoaded(const AdmobAd& sender);
    void HandleInterstitialFailedToLoad(const AdmobAd& sender, const std::string& message);
    void HandleInterstitialOpened(const AdmobAd& sender);
    void HandleInterstitialClosed(const AdmobAd& sender);
    void HandleInterstitialLeftApplication(const AdmobAd& sender);
    // Rewarded ad.
    void HandleRewardedAdLoaded(const AdmobAd& sender);
    void HandleRewardedAdFailedToLoad(const AdmobAd& sender, const std::string& message);
    void HandleRewardedAdOpening(const AdmobAd& sender);
    void HandleRewardedAdFailedToShow(const AdmobAd& sender, const std::string& message);
    void HandleRewardedAdClosed(const AdmobAd& sender);
    void HandleUserEarnedReward(const AdmobAd& sender, const std::string& type, double amount);

private:
    enum class Kind { kBanner, kMediumRect, kInterstitial, kRewarded };
    // What one Register call bound on one ad object; dropping it unbinds those handlers.
    struct Binding {
        Kind kind = Kind::kBanner;
        std::weak_ptr<AdmobAd> ad;
        std::vector<Connection> connections;
    };
    void register_view(Kind kind, const std::shared_ptr<AdmobAd>& ad);
    void deregister(Kind kind, const std::shared_ptr<AdmobAd>& ad);

    std::vector<Binding> bindings_;
};

}  // namespace convoy
