#pragma once

#include <string>

#include "ads/listeners/sdk_bindings.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

// Receives Chartboost's network-wide delegate calls. Its one lasting effect: as soon as a
// shown interstitial has been dismissed or closed, it caches the next one at the network's
// default location. It answers both should-display questions with yes and only logs the
// rest (rewarded videos pay nothing through Chartboost).
//
// The nineteen handlers are bound to the ChartboostSdk service while the component is
// enabled and unbound when it is disabled. The SDK delivers through the main-thread queue,
// so handlers run on the main thread. Log lines need AdsManager::debugLogEnable; actions and
// answers do not.
class ChartboostEvent final : public Component {
public:
    // The listener created last (no check for an earlier one); reset by every new Engine,
    // and empty once that listener is destroyed.
    static Ref<ChartboostEvent> instance;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    void didInitialize(bool status);
    void didFailToLoadInterstitial(const std::string& location, ChartboostImpressionError error);
    void didDismissInterstitial(const std::string& location);
    void didCloseInterstitial(const std::string& location);
    void didClickInterstitial(const std::string& location);
    void didCacheInterstitial(const std::string& location);
    [[nodiscard]] bool shouldDisplayInterstitial(const std::string& location);
    void didDisplayInterstitial(const std::string& location);
    void didFailToRecordClick(const std::string& location, ChartboostClickError error);
    void didFailToLoadRewardedVideo(const std::string& location, ChartboostImpressionError error);
    void didDismissRewardedVideo(const std::string& location);
    void didCloseRewardedVideo(const std::string& location);
    void didClickRewardedVideo(const std::string& location);
    void didCacheRewardedVideo(const std::string& location);
    [[nodiscard]] bool shouldDisplayRewardedVideo(const std::string& location);
    void didCompleteRewardedVideo(const std::string& location, int reward);
    void didDisplayRewardedVideo(const std::string& location);
    void didPauseClickForConfirmation();
    void willDisplayVideo(const std::string& location);

    // Writes `line` while the ad layer's logging is on.
    void log_line(const std::string& line) const;
    // Caches the next interstitial at the network's default location.
    void cache_next() const;

    listener_detail::SdkBindings bindings_;
};

}  // namespace convoy
