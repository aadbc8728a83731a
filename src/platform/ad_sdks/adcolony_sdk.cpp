/*
 * Acts out the AdColony SDK for full-screen ads and ad views. Calls are recorded on core_, which
 * then schedules the outcome; in scripted mode a test decides it through methods such as fill(),
 * open() and close(). Fills, failures and closes from both modes meet in the finish methods, which
 * update the ad and emit through callbacks_. Scheduled steps are not cancelled: they hold a shared
 * pointer to the ad and check its shown, open, expired and destroyed flags when they run.
 */
#include "platform/ad_sdks/adcolony_sdk.h"

#include <algorithm>
#include <utility>

#include "platform/ad_sdks/sim_core.h"

namespace convoy {
namespace {

const char* position_name(AdColonyAdPosition position) {
    switch (position) {
        case AdColonyAdPosition::kTop:
            return "top";
        case AdColonyAdPosition::kBottom:
            return "bottom";
        case AdColonyAdPosition::kTopLeft:
            return "top_left";
        case AdColonyAdPosition::kTopRight:
            return "top_right";
        case AdColonyAdPosition::kBottomLeft:
            return "bottom_left";
        case AdColonyAdPosition::kBottomRight:
            return "bottom_right";
        case AdColonyAdPosition::kCenter:
            return "center";
    }
    // Reached only by a value outside the enumerators; the switch itself covers each named
    // position.
    return "top";
}

ScreenAnchor anchor_of(AdColonyAdPosition position) {
    switch (position) {
        case AdColonyAdPosition::kTop:
            return ScreenAnchor::kTopCenter;
        case AdColonyAdPosition::kBottom:
            return ScreenAnchor::kBottomCenter;
        case AdColonyAdPosition::kTopLeft:
            return ScreenAnchor::kTopLeft;
        case AdColonyAdPosition::kTopRight:
            return ScreenAnchor::kTopRight;
        case AdColonyAdPosition::kBottomLeft:
            return ScreenAnchor::kBottomLeft;
        case AdColonyAdPosition::kBottomRight:
            return ScreenAnchor::kBottomRight;
        case AdColonyAdPosition::kCenter:
            return ScreenAnchor::kCenter;
    }
    return ScreenAnchor::kTopCenter;
}

const char* framework_name(AdColonyPrivacyFramework framework) {
    switch (framework) {
        case AdColonyPrivacyFramework::kGdpr:
            return "gdpr";
        case AdColonyPrivacyFramework::kCcpa:
            return "ccpa";
        case AdColonyPrivacyFramework::kCoppa:
            return "coppa";
    }
    return "gdpr";
}

// An AdColony ad is shown once, so its id alone names the show.
constexpr std::uint64_t kAdColonyShow = 1;
// The reward of every rewarded zone, paid when its ad plays to the end.
constexpr int kWatchedRewardAmount = 1;
constexpr const char* kWatchedRewardName = "coins";

}  // namespace

AdColonySdk::AdColonySdk(Engine& engine, SimOptions options)
    : core_(SimCore::create(engine, "adcolony", options)) {}

AdColonySdk::~AdColonySdk() = default;

const std::vector<SdkCall>& AdColonySdk::calls() const {
    return core_->calls();
}

const std::map<std::string, int>& AdColonySdk::tallies() const {
    return core_->tallies();
}

void AdColonySdk::configure(const std::string& app_id, const AdColonyAppOptions& options,
                            const std::vector<std::string>& zones) {
    std::string joined;
    for (const auto& zone : zones) {
        joined += (joined.empty() ? "" : ",") + zone;
    }
    std::map<std::string, std::string> args{{"app_id", app_id}, {"zones", joined}};
    for (const auto& [framework, value] : options.consent_strings) {
        // The framework's name becomes part of the key, as in "gdpr_consent" and, below,
        // "gdpr_required", so the entries of different frameworks do not overwrite each other.
        args[std::string(framework_name(framework)) + "_consent"] = value;
    }
    for (const auto& [framework, value] : options.required) {
        args[std::string(framework_name(framework)) + "_required"] = value ? "true" : "false";
    }
    core_->record("configure", std::move(args));
    // Stored before any answer is arranged, because the delivery below and
    // complete_configuration() read zones_ only when they run. A second configure() before then
    // replaces the zones they report.
    options_ = options;
    zones_ = zones;
    if (core_->scripted()) {
        configure_pending_ = true;
        return;
    }
    core_->deliver(core_->behaviour().load_seconds, [this] {
        std::vector<AdColonyZone> list;
        for (const auto& id : zones_) {
            // The rewarded flag is looked up at delivery, so set_zone_rewarded() still counts when
            // it is called after configure() but before the answer.
            list.push_back(AdColonyZone{id, 0, true, rewarded_zones_.count(id) != 0, 1, 1,
                                        kWatchedRewardAmount, kWatchedRewardName});
        }
        callbacks_.on_configuration_completed.emit(list);
    });
}

// The set is read at several moments: when the configuration is answered, when show() decides
// whether to schedule a reward, and each time overlays() describes an open ad. A change made after
// show() therefore alters the description but not the reward already arranged.
void AdColonySdk::set_zone_rewarded(const std::string& zone_id, bool rewarded) {
    if (rewarded) {
        rewarded_zones_.insert(zone_id);
    } else {
        rewarded_zones_.erase(zone_id);
    }
}

bool AdColonySdk::complete_configuration(std::optional<std::vector<AdColonyZone>> zones) {
    // One flag stands for the waiting configuration, so several configure() calls in a row can be
    // answered only once.
    if (!core_->scripted() || !configure_pending_) {
        return false;
    }
    configure_pending_ = false;
    std::vector<AdColonyZone> list;
    // Zones from the test are reported as given, and a list that is present but empty reports no
    // zones. Only an absent list falls back to the zones of configure().
    if (zones) {
        list = *zones;
    } else {
        for (const auto& id : zones_) {
            list.push_back(AdColonyZone{id, 0, true, rewarded_zones_.count(id) != 0, 1, 1,
                                        kWatchedRewardAmount, kWatchedRewardName});
        }
    }
    core_->post([this, list] { callbacks_.on_configuration_completed.emit(list); });
    return true;
}

void AdColonySdk::request_interstitial(const std::string& zone_id, std::optional<AdColonyAdOptions> options) {
    std::string text = "none";
    if (options) {
        text = std::string("pre=") + (options->show_pre_popup ? "true" : "false") +
               ",post=" + (options->show_post_popup ? "true" : "false");
    }
    core_->record("interstitial.request", {{"zone", zone_id}, {"options", text}});
    core_->tally(zone_id + ".load");
    if (core_->scripted()) {
        // Counted rather than flagged: two requests for a zone take two calls of fill() or fail()
        // to answer.
        ++pending_requests_[zone_id];
        return;
    }
    core_->deliver_load([this, zone_id](bool filled) { finish_request(zone_id, filled); });
}

// Settles one request, for the scheduled answer as well as for fill() and fail(). A failure
// creates no ad, so its callback can carry only the zone.
void AdColonySdk::finish_request(const std::string& zone_id, bool filled) {
    core_->tally(zone_id + (filled ? ".fill" : ".fail"));
    if (!filled) {
        callbacks_.on_request_interstitial_failed_with_zone.emit(zone_id);
        return;
    }
    auto ad = std::make_shared<AdColonyInterstitial>();
    ad->id = core_->next_ad_id();
    ad->zone_id = zone_id;
    // overlays() and close_by_user() find ads through this list. An ad stays in it, expired or
    // not, until it is closed or destroyed.
    ads_.push_back(ad);
    // Scheduled before the callback hands the ad out, and left running whatever happens to the ad;
    // finish_expire() decides by the flags whether it still matters.
    core_->deliver_expiry([this, ad] { finish_expire(ad); });
    callbacks_.on_request_interstitial.emit(ad);
}

void AdColonySdk::finish_expire(const AdColonyAd& ad) {
    // An ad that has been shown or destroyed is no longer the network's to expire.
    if (ad->expired || ad->shown || ad->destroyed) {
        return;
    }
    // From here on show() refuses the ad.
    ad->expired = true;
    core_->tally(ad->zone_id + ".expire");
    callbacks_.on_expiring.emit(ad);
}

void AdColonySdk::show(const AdColonyAd& ad) {
    core_->record("interstitial.show", {{"id", ad ? ad->id : ""}});
    // An ad can be shown once. A null, expired, destroyed or already shown ad is tallied as
    // refused and nothing is scheduled for it.
    if (!ad || ad->expired || ad->destroyed || ad->shown) {
        core_->tally((ad ? ad->zone_id : std::string()) + ".refused");
        return;
    }
    // Set at once, not when the ad opens, so that a second show() before the opening is refused
    // and a pending expiry is ignored.
    ad->shown = true;
    core_->tally(ad->zone_id + ".show");
    // Scripted, the test opens and closes it.
    std::function<void()> reward;
    // For a zone without rewards the function stays empty, and core_ gets no reward step to run.
    if (rewarded_zones_.count(ad->zone_id) != 0) {
        reward = [this, ad] {
            // close_by_user() and destroy() clear `open`, so an ad that ends early pays nothing
            // even though this step was already scheduled.
            if (ad->open) {
                callbacks_.on_reward_granted.emit(ad->zone_id, true, kWatchedRewardName,
                                                  kWatchedRewardAmount);
            }
        };
    }
    core_->deliver_show(
        [this, ad] {
            // An ad destroyed between show() and its opening never opens, and the close step then
            // finds nothing open.
            if (!ad->destroyed) {
                ad->open = true;
                ad->opened_at = core_->now();
                callbacks_.on_opened.emit(ad);
            }
        },
        std::move(reward), [this, ad] { finish_close(ad); });
}

void AdColonySdk::finish_close(const AdColonyAd& ad) {
    // The close scheduled by show() may come after close_by_user() or destroy() has ended the ad.
    // This check keeps on_closed from being sent again, or for a destroyed ad.
    if (!ad->open) {
        return;
    }
    ad->open = false;
    callbacks_.on_closed.emit(ad);
    // Compares pointers, so if a handler of on_closed has already destroyed the ad, there is
    // nothing left to remove and this has no effect.
    ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
}

void AdColonySdk::destroy(const AdColonyAd& ad) {
    core_->record("interstitial.destroy", {{"id", ad ? ad->id : ""}});
    if (!ad) {
        return;
    }
    // No callback is emitted for a destroyed ad. The flags are what stops the steps already
    // scheduled by show() and finish_request(), which keep the object alive through their own
    // pointers.
    ad->destroyed = true;
    ad->open = false;
    ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
}

void AdColonySdk::request_ad_view(const std::string& zone_id, AdColonyAdSize size,
                                  AdColonyAdPosition position, AdColonyAdOptions options) {
    core_->record("view.request",
                  {{"zone", zone_id},
                   {"width", std::to_string(size.width)},
                   {"height", std::to_string(size.height)},
                   {"position", position_name(position)},
                   {"options", std::string("pre=") + (options.show_pre_popup ? "true" : "false") +
                                   ",post=" + (options.show_post_popup ? "true" : "false")}});
    auto view = std::make_shared<AdColonyAdView>();
    view->id = core_->next_ad_id();
    view->zone_id = zone_id;
    view->position = position;
    view->size = size;
    // An answer carries only the zone, so waiting views queue up per zone and finish_view() gives
    // each answer to the oldest. The view must be in the queue before its load is scheduled.
    pending_views_[zone_id].push_back(view);
    core_->tally("view.load");
    core_->deliver_load([this, zone_id](bool filled) { finish_view(zone_id, filled); });
}

void AdColonySdk::finish_view(const std::string& zone_id, bool filled) {
    auto& queue = pending_views_[zone_id];
    // fill_view() and fail_view() check the queue but leave the view in it, so two answers can be
    // posted for one view. The second finds the queue empty and is dropped.
    if (queue.empty()) {
        return;
    }
    AdColonyView view = queue.front();
    queue.erase(queue.begin());
    core_->tally(filled ? "view.fill" : "view.fail");
    if (!filled) {
        callbacks_.on_ad_view_failed_to_load.emit(view);
        return;
    }
    view->loaded = true;
    views_.push_back(view);
    callbacks_.on_ad_view_loaded.emit(view);
}

void AdColonySdk::show_ad_view(const AdColonyView& view) {
    core_->record("view.show", {{"id", view ? view->id : ""}});
    if (view && !view->destroyed) {
        // Allowed before the view has loaded: banners() lists loaded views only, so the view
        // appears once its fill arrives.
        view->visible = true;
    }
}

void AdColonySdk::hide_ad_view(const AdColonyView& view) {
    core_->record("view.hide", {{"id", view ? view->id : ""}});
    if (view) {
        // The view stays in views_, so show_ad_view() can bring it back without a new request.
        view->visible = false;
    }
}

void AdColonySdk::destroy_ad_view(const AdColonyView& view) {
    core_->record("view.destroy", {{"id", view ? view->id : ""}});
    if (!view) {
        return;
    }
    view->destroyed = true;
    view->visible = false;
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

// Uses up one waiting request of the zone. After two requests the count is 2, so two calls succeed
// and a third returns false; an unknown zone is refused without an entry being made for it.
bool AdColonySdk::take_pending(std::map<std::string, int>& pending, const std::string& zone_id) {
    auto it = pending.find(zone_id);
    if (it == pending.end() || it->second == 0) {
        return false;
    }
    --it->second;
    return true;
}

bool AdColonySdk::fill(const std::string& zone_id) {
    // The mode is tested first, so a refused call outside scripted mode leaves the counts alone.
    // The request is taken now, not in the posted step, so two calls in a row cannot answer the
    // same one.
    if (!core_->scripted() || !take_pending(pending_requests_, zone_id)) {
        return false;
    }
    core_->post([this, zone_id] { finish_request(zone_id, true); });
    return true;
}

bool AdColonySdk::fail(const std::string& zone_id) {
    if (!core_->scripted() || !take_pending(pending_requests_, zone_id)) {
        return false;
    }
    core_->post([this, zone_id] { finish_request(zone_id, false); });
    return true;
}

bool AdColonySdk::fill_view(const std::string& zone_id) {
    if (!core_->scripted() || pending_views_[zone_id].empty()) {
        return false;
    }
    core_->post([this, zone_id] { finish_view(zone_id, true); });
    return true;
}

bool AdColonySdk::fail_view(const std::string& zone_id) {
    if (!core_->scripted() || pending_views_[zone_id].empty()) {
        return false;
    }
    core_->post([this, zone_id] { finish_view(zone_id, false); });
    return true;
}

bool AdColonySdk::open(const AdColonyAd& ad) {
    // show() has to come first: it sets `shown`, and this then plays the opening that the network
    // would report.
    if (!core_->scripted() || !ad || !ad->shown || ad->open || ad->destroyed) {
        return false;
    }
    core_->post([this, ad] {
        // Asked again because the state can change before the posted step runs. Two open() calls
        // in a row both return true, yet on_opened is emitted once.
        if (!ad->destroyed && !ad->open) {
            ad->open = true;
            ad->opened_at = core_->now();
            callbacks_.on_opened.emit(ad);
        }
    });
    return true;
}

bool AdColonySdk::close(const AdColonyAd& ad) {
    // `open` is not required here, so a test can call open() and close() back to back;
    // finish_close() checks it when the step runs.
    if (!core_->scripted() || !ad || !ad->shown || ad->destroyed) {
        return false;
    }
    core_->post([this, ad] { finish_close(ad); });
    return true;
}

bool AdColonySdk::expire(const AdColonyAd& ad) {
    // A shown ad is accepted, unlike in finish_expire(), so a test can also stage an expiry that
    // comes late.
    if (!core_->scripted() || !ad || ad->destroyed || ad->expired) {
        return false;
    }
    core_->post([this, ad] {
        ad->expired = true;
        core_->tally(ad->zone_id + ".expire");
        callbacks_.on_expiring.emit(ad);
    });
    return true;
}

bool AdColonySdk::grant_reward(const std::string& zone_id, bool success, const std::string& name,
                               int amount) {
    if (!core_->scripted()) {
        return false;
    }
    // Neither the zone nor an open ad is checked, so a test can send a reward that failed, or one
    // with a name and amount of its own.
    core_->post([this, zone_id, success, name, amount] {
        callbacks_.on_reward_granted.emit(zone_id, success, name, amount);
    });
    return true;
}

void AdColonySdk::stage(std::function<void(AdColonyCallbacks&)> call) {
    // Works in both modes, and lets a test emit any of the callbacks with arguments of its choice.
    core_->post([this, call = std::move(call)] { call(callbacks_); });
}

bool AdColonySdk::close_by_user(const AdOverlay& overlay) {
    if (overlay.network != "adcolony") {
        return false;
    }
    // The ad id is enough to name the show, as an ad is shown at most once, so overlay.show is not
    // compared.
    auto it =
        std::find_if(ads_.begin(), ads_.end(), [&](const AdColonyAd& ad) { return ad->id == overlay.key; });
    if (it == ads_.end() || !(*it)->open || (*it)->destroyed) {
        return false;
    }
    // Closed now: the reward and the close scheduled by show() ask for an open ad.
    AdColonyAd ad = *it;
    ad->open = false;
    core_->post([this, ad] {
        // If the game destroys the ad before this step runs, on_closed is left out, as in the ad's
        // own end.
        if (!ad->destroyed) {
            callbacks_.on_closed.emit(ad);
        }
        ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
    });
    return true;
}

std::vector<AdOverlay> AdColonySdk::overlays() const {
    std::vector<AdOverlay> out;
    for (const auto& ad : ads_) {
        if (ad->open) {
            // Opened at 100 with show_seconds 30, an ad has 18 seconds left at 112. Past the end
            // the difference turns negative and is reported as 0 until the close step runs.
            const double left = ad->opened_at + core_->behaviour().show_seconds - core_->now();
            const bool rewarded = rewarded_zones_.count(ad->zone_id) != 0;
            out.push_back(AdOverlay{
                "adcolony", rewarded ? "rewarded" : "interstitial", left > 0.0 ? left : 0.0, ad->id,
                kAdColonyShow, rewarded ? describe_reward(kWatchedRewardAmount, kWatchedRewardName) : ""});
        }
    }
    return out;
}

std::vector<ShownBanner> AdColonySdk::banners() const {
    std::vector<ShownBanner> out;
    for (const auto& view : views_) {
        if (view->loaded && view->visible && !view->destroyed) {
            // The format follows from the height alone: 300 x 250 is an "mrec", 320 x 50 a
            // "banner", and a height of exactly 100 still a "banner".
            out.push_back(ShownBanner{"adcolony", view->size.height > 100 ? "mrec" : "banner",
                                      anchor_of(view->position), view->size.width, view->size.height});
        }
    }
    return out;
}

}  // namespace convoy
