/*
 * Simulates an ad network's banner, interstitial, rewarded and native ads on top of a shared
 * SimCore, which records calls, counts outcomes and runs delayed steps. A load or show first sets
 * pending flags and takes a new serial, and a later step carrying that serial changes the state
 * and emits the callback. In timed mode the steps are queued by start_load and start_show
 * themselves; in scripted mode they wait for the AdmobSdk methods such as fill, open and close. A
 * step whose serial is no longer current, or whose ad is gone or destroyed, does nothing. The SDK
 * tracks its ads by weak pointer, so the caller owns them, and an ad must be loaded again after
 * each show.
 */
#include "platform/ad_sdks/admob_sdk.h"

#include <algorithm>
#include <utility>

#include "platform/ad_sdks/sim_core.h"
#include "platform/engine/scene_object.h"

namespace convoy {
namespace {

// What a rewarded ad pays when it plays to its end.
AdmobReward watched_reward() {
    // The timed payout and the text in overlays() both take their values from here, so what the
    // overlay promises is what the viewer earns. In scripted mode the payout is whatever the test
    // passes to AdmobSdk::reward.
    return AdmobReward{"coins", 1.0};
}

ScreenAnchor anchor_of(AdmobAdPosition position) {
    switch (position) {
        case AdmobAdPosition::kTop:
            return ScreenAnchor::kTopCenter;
        case AdmobAdPosition::kBottom:
            return ScreenAnchor::kBottomCenter;
        case AdmobAdPosition::kTopLeft:
            return ScreenAnchor::kTopLeft;
        case AdmobAdPosition::kTopRight:
            return ScreenAnchor::kTopRight;
        case AdmobAdPosition::kBottomLeft:
            return ScreenAnchor::kBottomLeft;
        case AdmobAdPosition::kBottomRight:
            return ScreenAnchor::kBottomRight;
        case AdmobAdPosition::kCenter:
            return ScreenAnchor::kCenter;
    }
    // Reached only by a value outside the named positions; it falls back to the same place as
    // kTop.
    return ScreenAnchor::kTopCenter;
}

const char* position_name(AdmobAdPosition position) {
    switch (position) {
        case AdmobAdPosition::kTop:
            return "top";
        case AdmobAdPosition::kBottom:
            return "bottom";
        case AdmobAdPosition::kTopLeft:
            return "top_left";
        case AdmobAdPosition::kTopRight:
            return "top_right";
        case AdmobAdPosition::kBottomLeft:
            return "bottom_left";
        case AdmobAdPosition::kBottomRight:
            return "bottom_right";
        case AdmobAdPosition::kCenter:
            return "center";
    }
    return "top";
}

}  // namespace

// --- AdmobAd ---------------------------------------------------------------------------

AdmobAd::AdmobAd(std::weak_ptr<SimCore> core, AdmobFormat format, std::string unit_id, std::string id)
    : core_(std::move(core)), format_(format), unit_id_(std::move(unit_id)), id_(std::move(id)) {}

// The name is also the prefix of recorded calls and tallies, so a rewarded ad yields
// "rewarded.load" and "rewarded.show". Changing a string here changes those keys, while
// finish_native and AdmobRewardedAd::show spell theirs out and would have to follow.
const char* AdmobAd::kind() const {
    switch (format_) {
        case AdmobFormat::kBanner:
            return "banner";
        case AdmobFormat::kInterstitial:
            return "interstitial";
        case AdmobFormat::kRewarded:
            return "rewarded";
        case AdmobFormat::kNative:
            return "native";
    }
    return "banner";
}

// The ad's own id and unit_id are written last and replace entries of the same name in args. Once
// the core is gone, the call goes unrecorded.
void AdmobAd::record(const std::string& what, std::map<std::string, std::string> args) {
    if (auto c = core()) {
        args["id"] = id_;
        args["unit_id"] = unit_id_;
        c->record(std::string(kind()) + "." + what, std::move(args));
    }
}

// Runs step on this ad after delay seconds. The destroyed check happens when the step runs, not
// when it is queued, because the ad may be destroyed in between.
void AdmobAd::schedule(double delay, std::function<void(AdmobAd&)> step) {
    auto c = core();
    if (!c) {
        return;
    }
    // A weak reference: an ad its owner has dropped receives nothing more.
    c->deliver(delay, [weak = weak_from_this(), step = std::move(step)] {
        if (auto self = weak.lock()) {
            if (!self->destroyed_) {
                step(*self);
            }
        }
    });
}

// Same guards as schedule, but through the core's post, with no delay to give. close_early uses it
// to announce a close in both modes.
void AdmobAd::post(std::function<void(AdmobAd&)> step) {
    auto c = core();
    if (!c) {
        return;
    }
    c->post([weak = weak_from_this(), step = std::move(step)] {
        if (auto self = weak.lock()) {
            if (!self->destroyed_) {
                step(*self);
            }
        }
    });
}

void AdmobAd::start_load(const AdmobRequest& request) {
    std::map<std::string, std::string> args;
    for (const auto& [key, value] : request.extras) {
        // The prefix keeps request extras apart from the ad's own fields: an extra called "id" is
        // stored as "extra.id" and survives the id that record adds.
        args["extra." + key] = value;
    }
    // Recorded ahead of the destroyed check, so a load on a destroyed ad still appears among the
    // calls although it changes nothing.
    record("load", std::move(args));
    if (destroyed_) {
        return;
    }
    request_ = request;
    // A reload gives up the current fill at once. A banner therefore drops out of banners() until
    // the new load is filled.
    loaded_ = false;
    expired_ = false;
    load_pending_ = true;
    // Marks this load as the current one. If load 4 is still waiting when load 5 starts, the
    // outcome of 4 finds 5 here and is ignored, so one ad reports only its latest load.
    const std::uint64_t serial = ++load_serial_;
    auto c = core();
    if (c) {
        c->tally(std::string(kind()) + ".load");
    }
    if (c && !c->scripted()) {
        // The outcome is drawn at the request and merely delivered later. The message points to a
        // string literal, so the queued step can hold the bare pointer.
        const bool filled = c->draw_fill();
        const char* message = filled ? "" : "No fill";
        if (format_ == AdmobFormat::kNative) {
            // Native ads have their own finishing step because a fill must also build the ad
            // content. The cast relies on AdmobAdLoader being the class that passes kNative to the
            // base.
            schedule(c->behaviour().load_seconds, [serial, filled, message](AdmobAd& ad) {
                static_cast<AdmobAdLoader&>(ad).finish_native(serial, filled, message);
            });
        } else {
            schedule(c->behaviour().load_seconds,
                     [serial, filled, message](AdmobAd& ad) { ad.finish_load(serial, filled, message); });
        }
    }
}

// Settles a banner, interstitial or rewarded load. The state is updated before the callback goes
// out, so a listener may call show straight from on_loaded.
void AdmobAd::finish_load(std::uint64_t serial, bool filled, const std::string& message) {
    if (serial != load_serial_) {
        return;  // a newer load replaced this one
    }
    load_pending_ = false;
    loaded_ = filled;
    auto c = core();
    if (c) {
        c->tally(std::string(kind()) + (filled ? ".fill" : ".fail"));
    }
    const bool full_screen = format_ == AdmobFormat::kInterstitial || format_ == AdmobFormat::kRewarded;
    if (filled && full_screen && c && !c->scripted()) {
        // The expiry carries the load serial, so it can't hit a later fill of the same ad. Banners
        // don't expire, and in scripted mode expiry comes from AdmobSdk::expire.
        schedule(c->behaviour().expire_seconds, [serial](AdmobAd& ad) { ad.finish_expire(serial); });
    }
    if (filled) {
        on_loaded.emit();
    } else {
        on_failed_to_load.emit(message);
    }
}

// Accepts a show only for a loaded ad that is neither open nor waiting to open; anything else is
// recorded and tallied as refused, with no callback.
void AdmobAd::start_show() {
    record("show", {{"loaded", loaded_ ? "true" : "false"}});
    if (destroyed_ || !loaded_ || open_ || show_pending_) {
        if (auto c = core()) {
            c->tally(std::string(kind()) + ".refused");  // nothing (valid) to show
        }
        return;
    }
    // A full-screen ad is used up by its show.
    loaded_ = false;
    // From here until finish_open the ad is neither loaded nor open, and this flag alone tells
    // that a show is under way.
    show_pending_ = true;
    const std::uint64_t serial = ++show_serial_;
    auto c = core();
    if (c) {
        c->tally(std::string(kind()) + ".show");
    }
    if (c && !c->scripted()) {
        const double seconds = c->behaviour().show_seconds;
        schedule(0.0, [serial](AdmobAd& ad) { ad.finish_open(serial); });
        if (format_ == AdmobFormat::kRewarded) {
            // The reward is queued ahead of the close for the same moment. finish_reward demands
            // an open ad, so the opposite order would lose the payout.
            schedule(seconds, [serial](AdmobAd& ad) {
                static_cast<AdmobRewardedAd&>(ad).finish_reward(serial, watched_reward());
            });
        }
        schedule(seconds, [serial](AdmobAd& ad) { ad.finish_close(serial); });
    }
}

// Needs the pending flag as well as the serial, so a second open step for the same show doesn't
// emit on_opening again.
void AdmobAd::finish_open(std::uint64_t serial) {
    if (serial != show_serial_ || !show_pending_) {
        return;
    }
    show_pending_ = false;
    open_ = true;
    if (auto c = core()) {
        // Start of the remaining-time calculation in overlays().
        opened_at_ = c->now();
    }
    on_opening.emit();
}

// A close step for an older show, or for one already closed by the viewer, ends here without a
// second on_closed.
void AdmobAd::finish_close(std::uint64_t serial) {
    if (serial != show_serial_ || !open_) {
        return;
    }
    open_ = false;
    on_closed.emit();
}

// Closes the show that serial names and returns false if that show is no longer the open one. Zero
// is refused outright. The state changes at once, while on_closed waits for the core to run the
// posted step.
bool AdmobAd::close_early(std::uint64_t serial) {
    if (destroyed_ || !open_ || serial == 0 || serial != show_serial_) {
        return false;
    }
    // Closed now, so that the scheduled finish_close and finish_reward of this show find
    // the ad closed and give nothing.
    open_ = false;
    post([](AdmobAd& ad) { ad.on_closed.emit(); });
    return true;
}

// Expiry changes state and tally but emits no callback from here. The owner learns of it from the
// ad's state or from a refused show.
void AdmobAd::finish_expire(std::uint64_t serial) {
    // Only the ad of that load, while it still waits to be shown.
    if (serial != load_serial_ || !loaded_) {
        return;
    }
    loaded_ = false;
    expired_ = true;
    if (auto c = core()) {
        c->tally(std::string(kind()) + ".expire");
    }
}

void AdmobAd::finish_leave() {
    on_leaving_application.emit();
}

// Clearing the flags makes later scripted steps and shows refuse the ad, and destroyed_ stops the
// steps already queued. A repeated destroy is recorded again but changes nothing more.
void AdmobAd::mark_destroyed() {
    record("destroy");
    destroyed_ = true;
    loaded_ = false;
    load_pending_ = false;
    show_pending_ = false;
    open_ = false;
}

// --- Formats ---------------------------------------------------------------------------

AdmobBannerView::AdmobBannerView(std::weak_ptr<SimCore> core, std::string unit_id, std::string id,
                                 AdmobAdSize size, AdmobAdPosition position)
    : AdmobAd(std::move(core), AdmobFormat::kBanner, std::move(unit_id), std::move(id)),
      size_(size),
      position_(position) {}

void AdmobBannerView::load(const AdmobRequest& request) {
    start_load(request);
}

// Visibility is kept apart from loading: show may come before the fill, and banners() lists the
// view once both hold. Unlike the full-screen formats, showing doesn't use up the loaded ad.
void AdmobBannerView::show() {
    record("show");
    if (!destroyed_) {
        visible_ = true;
    }
}

void AdmobBannerView::hide() {
    record("hide");
    visible_ = false;
}

void AdmobBannerView::destroy() {
    mark_destroyed();
    visible_ = false;
}

AdmobInterstitial::AdmobInterstitial(std::weak_ptr<SimCore> core, std::string unit_id, std::string id)
    : AdmobAd(std::move(core), AdmobFormat::kInterstitial, std::move(unit_id), std::move(id)) {}

void AdmobInterstitial::load(const AdmobRequest& request) {
    start_load(request);
}
void AdmobInterstitial::show() {
    start_show();
}
void AdmobInterstitial::destroy() {
    mark_destroyed();
}

AdmobRewardedAd::AdmobRewardedAd(std::weak_ptr<SimCore> core, std::string unit_id, std::string id)
    : AdmobAd(std::move(core), AdmobFormat::kRewarded, std::move(unit_id), std::move(id)) {}

void AdmobRewardedAd::load(const AdmobRequest& request) {
    start_load(request);
}

// An ad that is simply not loaded gets on_failed_to_show, which start_show doesn't send. A
// destroyed, open or pending ad goes on to start_show, which refuses it without a callback.
void AdmobRewardedAd::show() {
    if (!destroyed_ && !loaded_ && !open_ && !show_pending_) {
        record("show", {{"loaded", "false"}});
        if (auto c = core()) {
            // start_show is skipped on this path, so the refusal has to be recorded and counted
            // here.
            c->tally("rewarded.refused");
        }
        schedule(0.0, [](AdmobAd& ad) {
            static_cast<AdmobRewardedAd&>(ad).finish_fail_show("The ad is not ready to be shown");
        });
        return;
    }
    start_show();
}

void AdmobRewardedAd::destroy() {
    mark_destroyed();
}

// Pays only while that show is open. After the viewer closes early, open_ is false and the timed
// reward is dropped.
void AdmobRewardedAd::finish_reward(std::uint64_t serial, const AdmobReward& reward) {
    if (serial != show_serial_ || !open_) {
        return;
    }
    on_user_earned_reward.emit(reward);
}

// Ends a pending show without opening it. start_show has already cleared loaded_, so the ad needs
// a new load before another attempt.
void AdmobRewardedAd::finish_fail_show(const std::string& message) {
    show_pending_ = false;
    on_failed_to_show.emit(message);
}

// --- Native ads ------------------------------------------------------------------------

AdmobNativeAd::AdmobNativeAd(std::string icon_image, std::string adchoices_image, std::string headline,
                             std::string call_to_action, std::string advertiser)
    : icon_image_(std::move(icon_image)),
      adchoices_image_(std::move(adchoices_image)),
      headline_(std::move(headline)),
      call_to_action_(std::move(call_to_action)),
      advertiser_(std::move(advertiser)) {}

// Notes which scene object displays a part of the ad, by name rather than by pointer. A null
// object is refused and leaves the list as it was; registering a part twice adds a second entry.
bool AdmobNativeAd::register_view(const char* part, const SceneObject* object) {
    if (object == nullptr) {
        return false;
    }
    registered_.emplace_back(part, object->name());
    return true;
}

bool AdmobNativeAd::register_icon_view(const SceneObject* object) {
    return register_view("icon", object);
}
bool AdmobNativeAd::register_adchoices_view(const SceneObject* object) {
    return register_view("adchoices", object);
}
bool AdmobNativeAd::register_headline_view(const SceneObject* object) {
    return register_view("headline", object);
}
bool AdmobNativeAd::register_call_to_action_view(const SceneObject* object) {
    return register_view("call_to_action", object);
}
bool AdmobNativeAd::register_advertiser_view(const SceneObject* object) {
    return register_view("advertiser", object);
}

AdmobAdLoader::AdmobAdLoader(std::weak_ptr<SimCore> core, std::string unit_id, std::string id)
    : AdmobAd(std::move(core), AdmobFormat::kNative, std::move(unit_id), std::move(id)) {}

void AdmobAdLoader::load(const AdmobRequest& request) {
    start_load(request);
}

// Counterpart of finish_load for native ads, with the same serial check. No expiry is scheduled
// for a native fill.
void AdmobAdLoader::finish_native(std::uint64_t serial, bool filled, const std::string& message) {
    if (serial != load_serial_) {
        return;
    }
    load_pending_ = false;
    if (auto c = core()) {
        c->tally(filled ? "native.fill" : "native.fail");
    }
    if (!filled) {
        on_failed_to_load.emit(message);
        return;
    }
    // Numbers the fills of this loader so that successive ads differ: the second fill has the icon
    // "admob-native-icon-2" and "Simulated headline 2". Failed loads don't use up a number.
    ++served_;
    const std::string n = std::to_string(served_);
    native_ = std::make_shared<AdmobNativeAd>("admob-native-icon-" + n, "admob-native-adchoices-" + n,
                                              "Simulated headline " + n, "Install", "Simulated advertiser");
    loaded_ = true;
    on_native_ad_loaded.emit(native_);
}

// --- AdmobSdk --------------------------------------------------------------------------

AdmobSdk::AdmobSdk(Engine& engine, SimOptions options) : core_(SimCore::create(engine, "admob", options)) {}

AdmobSdk::~AdmobSdk() = default;

const std::vector<SdkCall>& AdmobSdk::calls() const {
    return core_->calls();
}

const std::map<std::string, int>& AdmobSdk::tallies() const {
    return core_->tallies();
}

// In timed mode the start completes by itself after load_seconds. In scripted mode start_pending_
// stays set until complete_start claims it.
void AdmobSdk::initialize(std::function<void(const AdmobInitStatus&)> on_complete) {
    core_->record("initialize");
    on_start_ = std::move(on_complete);
    start_pending_ = true;
    if (!core_->scripted()) {
        start_pending_ = false;
        core_->deliver(core_->behaviour().load_seconds, [this] { finish_start(AdmobInitStatus{"Ready"}); });
    }
}

bool AdmobSdk::complete_start(const std::string& status_text) {
    if (!core_->scripted() || !start_pending_) {
        return false;
    }
    // Cleared before the step is posted, so a second complete_start for the same initialize
    // returns false.
    start_pending_ = false;
    core_->post([this, status = AdmobInitStatus{status_text}] { finish_start(status); });
    return true;
}

// Marks the SDK initialized before the callback runs, so the callback already sees it started. The
// copy keeps the running function intact if initialize replaces on_start_ meanwhile.
void AdmobSdk::finish_start(const AdmobInitStatus& status) {
    initialized_ = true;
    if (on_start_) {
        auto callback = on_start_;  // the callback may start the SDK again
        callback(status);
    }
}

// Registers a new ad for latest(), overlays(), banners() and close_by_user(). Entries of ads whose
// owners let go are dropped here, so the list doesn't grow with dead ads, and the rest stay in
// creation order.
template <typename T>
std::shared_ptr<T> AdmobSdk::track(std::shared_ptr<T> ad) {
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const auto& w) { return w.expired(); }),
               ads_.end());
    ads_.push_back(ad);
    return ad;
}

// The creation is recorded with the same id that the view's later calls carry, so a test can
// follow one view through the log.
std::shared_ptr<AdmobBannerView> AdmobSdk::create_banner_view(const std::string& unit_id, AdmobAdSize size,
                                                              AdmobAdPosition position) {
    auto view = std::make_shared<AdmobBannerView>(core_, unit_id, core_->next_ad_id(), size, position);
    core_->record("banner.create", {{"id", view->id()},
                                    {"unit_id", unit_id},
                                    {"width", std::to_string(size.width)},
                                    {"height", std::to_string(size.height)},
                                    {"position", position_name(position)}});
    return track(std::move(view));
}

std::shared_ptr<AdmobInterstitial> AdmobSdk::create_interstitial(const std::string& unit_id) {
    auto ad = std::make_shared<AdmobInterstitial>(core_, unit_id, core_->next_ad_id());
    core_->record("interstitial.create", {{"id", ad->id()}, {"unit_id", unit_id}});
    return track(std::move(ad));
}

std::shared_ptr<AdmobRewardedAd> AdmobSdk::create_rewarded_ad(const std::string& unit_id) {
    auto ad = std::make_shared<AdmobRewardedAd>(core_, unit_id, core_->next_ad_id());
    core_->record("rewarded.create", {{"id", ad->id()}, {"unit_id", unit_id}});
    return track(std::move(ad));
}

std::shared_ptr<AdmobAdLoader> AdmobSdk::create_native_ad_loader(const std::string& unit_id) {
    auto loader = std::make_shared<AdmobAdLoader>(core_, unit_id, core_->next_ad_id());
    core_->record("native.create", {{"id", loader->id()}, {"unit_id", unit_id}});
    return track(std::move(loader));
}

// Scripted fill of the pending load. It returns false in timed mode, without a pending load or on
// a destroyed ad; the result itself arrives with the queued step.
bool AdmobSdk::fill(AdmobAd& ad) {
    if (!core_->scripted() || !ad.load_pending_ || ad.destroyed_) {
        return false;
    }
    // Claimed now, so that a second fill or fail before the drain is refused.
    ad.load_pending_ = false;
    const std::uint64_t serial = ad.load_serial_;
    if (ad.format_ == AdmobFormat::kNative) {
        ad.schedule(0.0,
                    [serial](AdmobAd& a) { static_cast<AdmobAdLoader&>(a).finish_native(serial, true, ""); });
    } else {
        ad.schedule(0.0, [serial](AdmobAd& a) { a.finish_load(serial, true, ""); });
    }
    return true;
}

// Mirror of fill: it claims the same pending flag, so one load gets either a fill or a failure.
// The message reaches on_failed_to_load unchanged.
bool AdmobSdk::fail(AdmobAd& ad, const std::string& message) {
    if (!core_->scripted() || !ad.load_pending_ || ad.destroyed_) {
        return false;
    }
    ad.load_pending_ = false;
    const std::uint64_t serial = ad.load_serial_;
    if (ad.format_ == AdmobFormat::kNative) {
        ad.schedule(0.0, [serial, message](AdmobAd& a) {
            static_cast<AdmobAdLoader&>(a).finish_native(serial, false, message);
        });
    } else {
        ad.schedule(0.0, [serial, message](AdmobAd& a) { a.finish_load(serial, false, message); });
    }
    return true;
}

// The pending flag is left for finish_open to clear, because that step requires it to be set.
bool AdmobSdk::open(AdmobAd& ad) {
    if (!core_->scripted() || !ad.show_pending_ || ad.destroyed_) {
        return false;
    }
    const std::uint64_t serial = ad.show_serial_;
    ad.schedule(0.0, [serial](AdmobAd& a) { a.finish_open(serial); });
    return true;
}

// A show still waiting to open is accepted too, so a test can call open and then close before
// either step has run. If no open step came first, finish_close finds the ad not open and does
// nothing.
bool AdmobSdk::close(AdmobAd& ad) {
    if (!core_->scripted() || ad.destroyed_ || (!ad.open_ && !ad.show_pending_)) {
        return false;
    }
    const std::uint64_t serial = ad.show_serial_;
    ad.schedule(0.0, [serial](AdmobAd& a) { a.finish_close(serial); });
    return true;
}

// The ad must be loaded now and again when the step runs; if it is shown or reloaded in between,
// finish_expire leaves it alone.
bool AdmobSdk::expire(AdmobAd& ad) {
    if (!core_->scripted() || ad.destroyed_ || !ad.loaded_) {
        return false;
    }
    const std::uint64_t serial = ad.load_serial_;
    ad.schedule(0.0, [serial](AdmobAd& a) { a.finish_expire(serial); });
    return true;
}

// Needs no open ad, since a click can leave the application from a banner as well.
bool AdmobSdk::leave_application(AdmobAd& ad) {
    if (!core_->scripted() || ad.destroyed_) {
        return false;
    }
    ad.schedule(0.0, [](AdmobAd& a) { a.finish_leave(); });
    return true;
}

// Accepts a pending show for the same reason as close, so open, reward and close can be queued in
// that order. A reward queued after the close would find the ad closed and pay nothing.
bool AdmobSdk::reward(AdmobRewardedAd& ad, AdmobReward reward) {
    if (!core_->scripted() || ad.destroyed_ || (!ad.open_ && !ad.show_pending_)) {
        return false;
    }
    const std::uint64_t serial = ad.show_serial_;
    ad.schedule(0.0, [serial, reward](AdmobAd& a) {
        static_cast<AdmobRewardedAd&>(a).finish_reward(serial, reward);
    });
    return true;
}

// Applies only before the ad opens; once finish_open has cleared the pending flag, this returns
// false.
bool AdmobSdk::fail_show(AdmobRewardedAd& ad, const std::string& message) {
    if (!core_->scripted() || ad.destroyed_ || !ad.show_pending_) {
        return false;
    }
    ad.schedule(0.0, [message](AdmobAd& a) { static_cast<AdmobRewardedAd&>(a).finish_fail_show(message); });
    return true;
}

// Walks from the newest ad backwards and returns null if no live ad of the format is left. The
// pointer doesn't keep the ad alive, so it is valid only while the ad's owner holds it.
AdmobAd* AdmobSdk::latest(AdmobFormat format) const {
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        if (auto ad = it->lock()) {
            if (ad->format() == format && !ad->destroyed()) {
                return ad.get();
            }
        }
    }
    return nullptr;
}

// Works in both modes. The overlay carries the ad id and the show serial, so an overlay taken
// during an earlier show of the same ad can't close the current one.
bool AdmobSdk::close_by_user(const AdOverlay& overlay) {
    if (overlay.network != "admob") {
        return false;
    }
    for (const auto& weak : ads_) {
        if (auto ad = weak.lock(); ad && ad->id() == overlay.key) {
            return ad->close_early(overlay.show);
        }
    }
    return false;
}

std::vector<AdOverlay> AdmobSdk::overlays() const {
    std::vector<AdOverlay> out;
    for (const auto& weak : ads_) {
        auto ad = weak.lock();
        if (ad && ad->open() && !ad->destroyed()) {
            // An ad opened at 10 with show_seconds of 5 has 3 seconds left at 12. A scripted ad
            // can stay open beyond that span, so the value is held at zero below.
            const double left = ad->opened_at_ + core_->behaviour().show_seconds - core_->now();
            const std::string reward = ad->format() == AdmobFormat::kRewarded
                                           ? describe_reward(watched_reward().amount, watched_reward().type)
                                           : "";
            out.push_back(
                AdOverlay{"admob", ad->kind(), std::max(0.0, left), ad->id(), ad->show_serial_, reward});
        }
    }
    return out;
}

std::vector<ShownBanner> AdmobSdk::banners() const {
    std::vector<ShownBanner> out;
    for (const auto& weak : ads_) {
        auto ad = weak.lock();
        // The format check comes first because the cast below is valid for banner views only.
        if (!ad || ad->format() != AdmobFormat::kBanner || ad->destroyed() || !ad->is_loaded()) {
            continue;
        }
        const auto& view = static_cast<const AdmobBannerView&>(*ad);
        if (view.visible()) {
            // The height decides the kind: a 300x250 view is reported as "mrec", a 320x50 view as
            // "banner".
            const bool mrec = view.size().height > 100;
            out.push_back(ShownBanner{"admob", mrec ? "mrec" : "banner", anchor_of(view.position()),
                                      view.size().width, view.size().height});
        }
    }
    return out;
}

}  // namespace convoy
