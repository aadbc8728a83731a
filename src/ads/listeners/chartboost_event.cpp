/*
 * Turns Chartboost's delegate calls into log lines and, once an interstitial has gone away, into a
 * request for the next one. Enabling the component finds the ChartboostSdk service and binds a
 * lambda to each delegate; disabling drops those connections. A call passes from the SDK through
 * the guard to its handler, which builds a line and hands it to log_line. The only state shared
 * between calls is the list of connections, which also tells whether the listener is already
 * bound.
 */
#include "ads/listeners/chartboost_event.h"

#include <utility>

#include "ads/mediation/ads_manager.h"
#include "platform/core/class_field_reset.h"
#include "platform/engine/engine.h"

namespace convoy {

using listener_detail::flag_text;
using listener_detail::guarded;

Ref<ChartboostEvent> ChartboostEvent::instance;

namespace {
// The static field outlives a single Engine, so it is cleared here; otherwise a second Engine in
// the same process could start with the previous one's listener still published.
const ClassFieldReset kReset{[](Engine*) { ChartboostEvent::instance = nullptr; }};
// Prefix of the lines that guarded writes, as in "ChartboostEvent::didInitialize failed".
constexpr const char* kListener = "ChartboostEvent";
}  // namespace

void ChartboostEvent::awake() {
    instance = this;
}

void ChartboostEvent::on_enable() {
    auto* sdk = engine().services().find<ChartboostSdk>();
    // Without the SDK service there is nothing to bind to. A listener that already holds
    // connections stops here too, because binding again would add a second connection for each
    // handler.
    if (sdk == nullptr || bindings_.bound()) {
        return;
    }
    ChartboostDelegates& d = sdk->delegates();
    // The bound lambdas keep this reference and a raw `this`, so they must not outlive the
    // engine's log or the component; the connections in bindings_ are what unbinds them.
    DebugLog& log = engine().log();
    // One handler per delegate call, in the network's order, each behind a guard so that
    // nothing a handler throws reaches the SDK.
    auto forward = [this, &log](const char* name, auto member) {
        // The outer call fixes the name and the member pointer, and the generic inner lambda takes
        // whatever arguments the delegate passes. One helper thus serves a flag, a location, a
        // location with an error and a location with a reward. The body runs before guarded
        // returns, so capturing the arguments by reference is sound.
        return [this, &log, name, member](const auto&... args) {
            guarded(log, kListener, name, [&] { (this->*member)(args...); });
        };
    };
    // A should-display question is answered yes also when its handler fails, as it is
    // answered yes for every location.
    auto answer = [this, &log](const char* name, auto member) {
        return [this, &log, name, member](const std::string& location) {
            // When the handler throws, the assignment below never happens and this initial value
            // is what the SDK receives.
            bool yes = true;
            guarded(log, kListener, name, [&] { yes = (this->*member)(location); });
            return yes;
        };
    };
    bindings_.bind(d.did_initialize, forward("didInitialize", &ChartboostEvent::didInitialize));
    bindings_.bind(d.did_fail_to_load_interstitial,
                   forward("didFailToLoadInterstitial", &ChartboostEvent::didFailToLoadInterstitial));
    bindings_.bind(d.did_dismiss_interstitial,
                   forward("didDismissInterstitial", &ChartboostEvent::didDismissInterstitial));
    bindings_.bind(d.did_close_interstitial,
                   forward("didCloseInterstitial", &ChartboostEvent::didCloseInterstitial));
    bindings_.bind(d.did_click_interstitial,
                   forward("didClickInterstitial", &ChartboostEvent::didClickInterstitial));
    bindings_.bind(d.did_cache_interstitial,
                   forward("didCacheInterstitial", &ChartboostEvent::didCacheInterstitial));
    // The two questions go through answer, since the lambda made by forward returns nothing and
    // the SDK expects a bool.
    bindings_.bind(d.should_display_interstitial,
                   answer("shouldDisplayInterstitial", &ChartboostEvent::shouldDisplayInterstitial));
    bindings_.bind(d.did_display_interstitial,
                   forward("didDisplayInterstitial", &ChartboostEvent::didDisplayInterstitial));
    bindings_.bind(d.did_fail_to_record_click,
                   forward("didFailToRecordClick", &ChartboostEvent::didFailToRecordClick));
    bindings_.bind(d.did_fail_to_load_rewarded_video,
                   forward("didFailToLoadRewardedVideo", &ChartboostEvent::didFailToLoadRewardedVideo));
    bindings_.bind(d.did_dismiss_rewarded_video,
                   forward("didDismissRewardedVideo", &ChartboostEvent::didDismissRewardedVideo));
    bindings_.bind(d.did_close_rewarded_video,
                   forward("didCloseRewardedVideo", &ChartboostEvent::didCloseRewardedVideo));
    bindings_.bind(d.did_click_rewarded_video,
                   forward("didClickRewardedVideo", &ChartboostEvent::didClickRewardedVideo));
    bindings_.bind(d.did_cache_rewarded_video,
                   forward("didCacheRewardedVideo", &ChartboostEvent::didCacheRewardedVideo));
    bindings_.bind(d.should_display_rewarded_video,
                   answer("shouldDisplayRewardedVideo", &ChartboostEvent::shouldDisplayRewardedVideo));
    bindings_.bind(d.did_complete_rewarded_video,
                   forward("didCompleteRewardedVideo", &ChartboostEvent::didCompleteRewardedVideo));
    bindings_.bind(d.did_display_rewarded_video,
                   forward("didDisplayRewardedVideo", &ChartboostEvent::didDisplayRewardedVideo));
    // This delegate carries no arguments, so its lambda takes none and calls the handler directly
    // behind the same guard.
    bindings_.bind(d.did_pause_click_for_confirmation, [this, &log] {
        guarded(log, kListener, "didPauseClickForConfirmation", [this] { didPauseClickForConfirmation(); });
    });
    bindings_.bind(d.will_display_video, forward("willDisplayVideo", &ChartboostEvent::willDisplayVideo));
}

void ChartboostEvent::on_disable() {
    // Emptying the list also makes bound() false again, which is what lets the next on_enable bind
    // afresh.
    bindings_.unbind_all();
}

void ChartboostEvent::log_line(const std::string& line) const {
    // The ad layer is looked up for each line, so a change of debugLogEnable takes effect at once,
    // and without an ad layer nothing is written.
    listener_detail::trace(AdsManager::instance(), engine().log(), line);
}

void ChartboostEvent::cache_next() const {
    // The service is looked up at each call, and nothing is requested when it is absent. The
    // location of the interstitial that went away plays no part.
    if (auto* sdk = engine().services().find<ChartboostSdk>()) {
        sdk->cache_interstitial(kChartboostDefaultLocation);
    }
}

void ChartboostEvent::didInitialize(bool status) {
    log_line(std::string("ChartBoost didInitialize: ") + flag_text(status));
}

void ChartboostEvent::didFailToLoadInterstitial(const std::string& location,
                                                ChartboostImpressionError error) {
    // A failed load is logged and not requested again from here, so repeated failures cannot set
    // off a loop of requests.
    log_line(std::string("ChartBoost didFailToLoadInterstitial: ") + to_string(error) + " at location " +
             location);
}

void ChartboostEvent::didDismissInterstitial(const std::string& location) {
    log_line("ChartBoost didDismissInterstitial: " + location);
    cache_next();
}

void ChartboostEvent::didCloseInterstitial(const std::string& location) {
    log_line("ChartBoost didCloseInterstitial: " + location);
    // Same follow-up as a dismissal, so either report is enough to have the next interstitial
    // cached.
    cache_next();
}

void ChartboostEvent::didClickInterstitial(const std::string& location) {
    log_line("ChartBoost didClickInterstitial: " + location);
}

void ChartboostEvent::didCacheInterstitial(const std::string& location) {
    log_line("ChartBoost didCacheInterstitial: " + location);
}

bool ChartboostEvent::shouldDisplayInterstitial(const std::string& location) {
    // "True" is written out rather than taken from the return value, so a changed answer needs
    // both lines changed.
    log_line("ChartBoost shouldDisplayInterstitial @" + location + " : " + "True");
    return true;
}

void ChartboostEvent::didDisplayInterstitial(const std::string& location) {
    log_line("ChartBoost didDisplayInterstitial: " + location);
}

void ChartboostEvent::didFailToRecordClick(const std::string& location, ChartboostClickError error) {
    log_line(std::string("ChartBoost didFailToRecordClick: ") + to_string(error) +
             " at location: " + location);
}

void ChartboostEvent::didFailToLoadRewardedVideo(const std::string& location,
                                                 ChartboostImpressionError error) {
    log_line(std::string("ChartBoost didFailToLoadRewardedVideo: ") + to_string(error) + " at location " +
             location);
}

void ChartboostEvent::didDismissRewardedVideo(const std::string& location) {
    // Unlike an interstitial's dismissal, this does not cache a next ad.
    log_line("ChartBoost didDismissRewardedVideo: " + location);
}

void ChartboostEvent::didCloseRewardedVideo(const std::string& location) {
    log_line("ChartBoost didCloseRewardedVideo: " + location);
}

void ChartboostEvent::didClickRewardedVideo(const std::string& location) {
    log_line("ChartBoost didClickRewardedVideo: " + location);
}

void ChartboostEvent::didCacheRewardedVideo(const std::string& location) {
    log_line("ChartBoost didCacheRewardedVideo: " + location);
}

bool ChartboostEvent::shouldDisplayRewardedVideo(const std::string& location) {
    log_line("ChartBoost shouldDisplayRewardedVideo @" + location + " : " + "True");
    return true;
}

void ChartboostEvent::didCompleteRewardedVideo(const std::string& location, int reward) {
    // Chartboost's rewarded videos pay nothing in this game: the completion is only logged.
    log_line("ChartBoost didCompleteRewardedVideo: reward " + std::to_string(reward) + " at location " +
             location);
}

void ChartboostEvent::didDisplayRewardedVideo(const std::string& location) {
    log_line("ChartBoost didDisplayRewardedVideo: " + location);
}

// Bound but empty: the call is accepted without a log line or any other effect.
void ChartboostEvent::didPauseClickForConfirmation() {}

void ChartboostEvent::willDisplayVideo(const std::string& location) {
    log_line("ChartBoost willDisplayVideo: " + location);
}

}  // namespace convoy
