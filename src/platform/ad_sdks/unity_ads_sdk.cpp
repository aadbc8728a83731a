/*
 * Simulates the Unity Ads SDK: starting it, loading and showing full-screen ads by placement, and
 * one banner. A request is recorded, changes its AdSlot at once and is answered later by a finish_
 * method, which runs from the main-thread queue and calls the stored receiver. In realistic mode
 * SimCore schedules those answers; in scripted mode the test triggers them through methods such as
 * fill(), start_show() and complete_show(). Each load and show carries a serial, and an answer
 * whose serial is no longer current is dropped. Slots and receivers have no lock, so calls belong
 * on the main thread.
 */
#include "platform/ad_sdks/unity_ads_sdk.h"

#include <utility>

#include "platform/ad_sdks/sim_core.h"

namespace convoy {
namespace {

// The text that banner_set_position() records for tests. The switch has no default, so a compiler
// can warn when a new position is left out; the return after it covers a value outside the enum.
const char* position_name(UnityBannerPosition position) {
    switch (position) {
        case UnityBannerPosition::kTopLeft:
            return "top_left";
        case UnityBannerPosition::kTopCenter:
            return "top_center";
        case UnityBannerPosition::kTopRight:
            return "top_right";
        case UnityBannerPosition::kBottomLeft:
            return "bottom_left";
        case UnityBannerPosition::kBottomCenter:
            return "bottom_center";
        case UnityBannerPosition::kBottomRight:
            return "bottom_right";
        case UnityBannerPosition::kCenter:
            return "center";
    }
    return "bottom_center";
}

// Keep in step with position_name(): both fall back to the bottom centre, so the recorded name and
// the drawn place agree even for a value outside the enum.
ScreenAnchor anchor_of(UnityBannerPosition position) {
    switch (position) {
        case UnityBannerPosition::kTopLeft:
            return ScreenAnchor::kTopLeft;
        case UnityBannerPosition::kTopCenter:
            return ScreenAnchor::kTopCenter;
        case UnityBannerPosition::kTopRight:
            return ScreenAnchor::kTopRight;
        case UnityBannerPosition::kBottomLeft:
            return ScreenAnchor::kBottomLeft;
        case UnityBannerPosition::kBottomCenter:
            return ScreenAnchor::kBottomCenter;
        case UnityBannerPosition::kBottomRight:
            return ScreenAnchor::kBottomRight;
        case UnityBannerPosition::kCenter:
            return ScreenAnchor::kCenter;
    }
    return ScreenAnchor::kBottomCenter;
}

}  // namespace

// The four to_string() overloads share one pattern: no default case, and a last return that gives
// a value outside the enum the most general name of its kind.
const char* to_string(UnityAdsInitializationError error) {
    switch (error) {
        case UnityAdsInitializationError::kInternalError:
            return "INTERNAL_ERROR";
        case UnityAdsInitializationError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case UnityAdsInitializationError::kAdBlockerDetected:
            return "AD_BLOCKER_DETECTED";
    }
    return "INTERNAL_ERROR";
}

const char* to_string(UnityAdsLoadError error) {
    switch (error) {
        case UnityAdsLoadError::kInitializeFailed:
            return "INITIALIZE_FAILED";
        case UnityAdsLoadError::kInternalError:
            return "INTERNAL_ERROR";
        case UnityAdsLoadError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case UnityAdsLoadError::kNoFill:
            return "NO_FILL";
        case UnityAdsLoadError::kTimeout:
            return "TIMEOUT";
    }
    return "INTERNAL_ERROR";
}

const char* to_string(UnityAdsShowError error) {
    switch (error) {
        case UnityAdsShowError::kNotInitialized:
            return "NOT_INITIALIZED";
        case UnityAdsShowError::kNotReady:
            return "NOT_READY";
        case UnityAdsShowError::kVideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case UnityAdsShowError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case UnityAdsShowError::kNoConnection:
            return "NO_CONNECTION";
        case UnityAdsShowError::kAlreadyShowing:
            return "ALREADY_SHOWING";
        case UnityAdsShowError::kInternalError:
            return "INTERNAL_ERROR";
    }
    return "INTERNAL_ERROR";
}

const char* to_string(UnityAdsShowCompletionState state) {
    switch (state) {
        case UnityAdsShowCompletionState::kSkipped:
            return "SKIPPED";
        case UnityAdsShowCompletionState::kCompleted:
            return "COMPLETED";
        case UnityAdsShowCompletionState::kUnknown:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

// The name "unity" given to the core must match the network name in overlays(), which
// close_by_user() compares.
UnityAdsSdk::UnityAdsSdk(Engine& engine, SimOptions options)
    : core_(SimCore::create(engine, "unity", options)), banner_(std::make_unique<AdSlot>()) {}

// Defined here because deleting the AdSlot held by banner_ needs its complete type, which
// sim_core.h provides.
UnityAdsSdk::~UnityAdsSdk() = default;

const std::vector<SdkCall>& UnityAdsSdk::calls() const {
    return core_->calls();
}

const std::map<std::string, int>& UnityAdsSdk::tallies() const {
    return core_->tallies();
}

// Creates an empty slot for a placement seen for the first time. Const queries use find() instead,
// so asking about an unknown placement adds nothing.
AdSlot& UnityAdsSdk::slot(const std::string& placement) {
    return slots_[placement];
}

// The SDK does not count as started when this returns: initialized_ is set in finish_start(), and
// a load made before that is answered with kInitializeFailed. A realistic start succeeds after
// load_seconds; a scripted one waits for complete_start() or fail_start().
void UnityAdsSdk::initialize(const std::string& game_id, bool test_mode, bool per_placement_load,
                             UnityAdsInitializationReceiver receiver) {
    core_->record("initialize", {{"game_id", game_id},
                                 {"test_mode", test_mode ? "true" : "false"},
                                 {"per_placement_load", per_placement_load ? "true" : "false"}});
    init_receiver_ = std::move(receiver);
    if (core_->scripted()) {
        start_pending_ = true;
        return;
    }
    // The error argument is only a filler here, as finish_start() reads it when `ok` is false. The
    // lambda may hold a bare `this` because the core's guard drops callbacks once the core is
    // gone.
    core_->deliver(core_->behaviour().load_seconds,
                   [this] { finish_start(true, UnityAdsInitializationError::kInternalError, ""); });
}

void UnityAdsSdk::finish_start(bool ok, UnityAdsInitializationError error, const std::string& message) {
    // Sticky: a failed restart does not undo an earlier successful start.
    initialized_ = initialized_ || ok;
    auto receiver = init_receiver_;  // a receiver may start the SDK again
    if (ok && receiver.on_initialization_complete) {
        receiver.on_initialization_complete();
    } else if (!ok && receiver.on_initialization_failed) {
        receiver.on_initialization_failed(error, message);
    }
}

// Clearing start_pending_ before the post makes one initialize() take one outcome; a second
// complete_start() or fail_start() returns false even before the queue drains.
bool UnityAdsSdk::complete_start() {
    if (!core_->scripted() || !start_pending_) {
        return false;
    }
    start_pending_ = false;
    core_->post([this] { finish_start(true, UnityAdsInitializationError::kInternalError, ""); });
    return true;
}

bool UnityAdsSdk::fail_start(UnityAdsInitializationError error, const std::string& message) {
    if (!core_->scripted() || !start_pending_) {
        return false;
    }
    start_pending_ = false;
    core_->post([this, error, message] { finish_start(false, error, message); });
    return true;
}

void UnityAdsSdk::set_metadata(const UnityMetaData& metadata) {
    std::map<std::string, std::string> args{{"category", metadata.category}};
    for (const auto& [key, value] : metadata.entries) {
        // The prefix keeps an entry whose key is "category" from overwriting the category itself.
        args["entry." + key] = value;
    }
    core_->record("metadata", std::move(args));
    metadata_.push_back(metadata);
}

// A new load replaces the one before it on the same placement: begin_load() drops an ad that was
// ready and raises the serial, so the older outcome is ignored. The receiver is replaced too, and
// the older load's receiver hears nothing.
void UnityAdsSdk::load(const std::string& placement, UnityAdsLoadReceiver receiver) {
    core_->record("load", {{"placement", placement}});
    load_receivers_[placement] = std::move(receiver);
    AdSlot& s = slot(placement);
    const std::uint64_t serial = s.begin_load();
    core_->tally(placement + ".load");
    if (!initialized_) {
        // Even this immediate refusal goes through the queue, so the receiver is not called from
        // inside load().
        core_->post([this, placement, serial] {
            finish_load(placement, serial, false, UnityAdsLoadError::kInitializeFailed,
                        "Unity Ads is not initialized");
        });
        // Stops a scripted fill() or fail() from giving this load a second outcome; the posted
        // failure still lands, since end_load() checks only the serial.
        s.load_pending = false;
        return;
    }
    core_->deliver_load([this, placement, serial](bool filled) {
        finish_load(placement, serial, filled, UnityAdsLoadError::kNoFill, filled ? "" : "No fill");
    });
}

// Common end of each load, realistic or scripted. With two loads in a row (serials 1 and 2), the
// outcome of 1 returns early, so the tallies show two ".load" but a single ".fill" or ".fail".
void UnityAdsSdk::finish_load(const std::string& placement, std::uint64_t serial, bool filled,
                              UnityAdsLoadError error, const std::string& message) {
    AdSlot& s = slot(placement);
    if (serial != s.load_serial) {
        return;
    }
    s.end_load(serial, filled);
    core_->tally(placement + (filled ? ".fill" : ".fail"));
    if (filled) {
        // The expiry clock starts when the fill lands, not when the load was asked: with 3600
        // seconds, a fill at 11 s expires at 3611 s. If the ad was shown or reloaded by then,
        // expire_load() returns false and nothing is counted. In scripted mode deliver_expiry()
        // does nothing and expire() takes its place.
        core_->deliver_expiry([this, placement, serial] {
            if (slot(placement).expire_load(serial)) {
                core_->tally(placement + ".expire");
            }
        });
    }
    // A copy, because the receiver may call load() again for this placement and so replace the
    // stored one while it runs.
    auto receiver = load_receivers_[placement];
    if (filled && receiver.on_ad_loaded) {
        receiver.on_ad_loaded(placement);
    } else if (!filled && receiver.on_failed_to_load) {
        receiver.on_failed_to_load(placement, error, message);
    }
}

bool UnityAdsSdk::is_ready(const std::string& placement) const {
    auto it = slots_.find(placement);
    return it != slots_.end() && it->second.loaded;
}

// Stays true until the next load of the placement, as begin_load() is what clears the flag.
bool UnityAdsSdk::is_expired(const std::string& placement) const {
    auto it = slots_.find(placement);
    return it != slots_.end() && it->second.expired;
}

// Uses up the loaded ad at once, before it opens, so each show needs its own load. A refused show
// leaves the slot as it was.
void UnityAdsSdk::show(const std::string& placement, UnityAdsShowReceiver receiver) {
    core_->record("show", {{"placement", placement}});
    AdSlot& s = slot(placement);
    const bool was_open = s.open || s.show_pending;
    const std::uint64_t serial = s.begin_show();
    if (serial == 0) {
        core_->tally(placement + ".refused");
        // The order of the tests sets which reason wins: a missing start comes before a show in
        // progress, and that before an ad that is simply not loaded.
        const auto error = !initialized_ ? UnityAdsShowError::kNotInitialized
                           : was_open    ? UnityAdsShowError::kAlreadyShowing
                                         : UnityAdsShowError::kNotReady;
        // The refused call's receiver travels in the lambda and is not stored, because
        // show_receivers_ may still hold the receiver of a show in progress on this placement.
        core_->post([placement, receiver = std::move(receiver), error] {
            if (receiver.on_show_failure) {
                receiver.on_show_failure(placement, error,
                                         "Placement " + placement + " is not ready to be shown");
            }
        });
        return;
    }
    show_receivers_[placement] = std::move(receiver);
    core_->tally(placement + ".show");
    // No reward callback is passed; the completion state tells the receiver how the show ended.
    // The opening is queued before the end, so even with show_seconds at 0 the ad opens first.
    core_->deliver_show([this, placement, serial] { finish_open(placement, serial); }, nullptr,
                        [this, placement, serial] {
                            finish_complete(placement, serial, UnityAdsShowCompletionState::kCompleted);
                        });
}

// end_open() also notes the opening time, from which overlays() works out the seconds left.
void UnityAdsSdk::finish_open(const std::string& placement, std::uint64_t serial) {
    if (!slot(placement).end_open(serial, core_->now())) {
        return;
    }
    auto receiver = show_receivers_[placement];
    if (receiver.on_show_start) {
        receiver.on_show_start(placement);
    }
}

// Reports an end only for a show that is still open. If show 1 opens at 10 s and the viewer closes
// it at 12 s, its scheduled end at 15 s finds it closed, or finds a newer serial if another show
// has begun, and is dropped. The receiver thus gets kSkipped without a kCompleted after it.
void UnityAdsSdk::finish_complete(const std::string& placement, std::uint64_t serial,
                                  UnityAdsShowCompletionState state) {
    if (!slot(placement).end_close(serial)) {
        return;
    }
    auto receiver = show_receivers_[placement];
    if (receiver.on_show_complete) {
        receiver.on_show_complete(placement, state);
    }
}

// True means that the outcome was queued; is_ready() turns true at the next drain.
bool UnityAdsSdk::fill(const std::string& placement) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    // Cleared now, not in finish_load(), so a second fill() or fail() before the drain is refused.
    // The serial is also taken now: a load() made before the drain raises it, and this outcome is
    // then ignored.
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post(
        [this, placement, serial] { finish_load(placement, serial, true, UnityAdsLoadError::kNoFill, ""); });
    return true;
}

// Works as fill() does, but the test chooses the error and the message that the receiver gets.
bool UnityAdsSdk::fail(const std::string& placement, UnityAdsLoadError error, const std::string& message) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post(
        [this, placement, serial, error, message] { finish_load(placement, serial, false, error, message); });
    return true;
}

// The ad stays loaded until the drain, so a show() made in between still gets it and the posted
// expiry then does nothing. Calling this twice before a drain returns true twice but counts one
// ".expire".
bool UnityAdsSdk::expire(const std::string& placement) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || !s.loaded) {
        return false;
    }
    const std::uint64_t serial = s.load_serial;
    core_->post([this, placement, serial] {
        if (slot(placement).expire_load(serial)) {
            core_->tally(placement + ".expire");
        }
    });
    return true;
}

// show_pending is left set until finish_open() runs, which lets click() and complete_show() be
// queued behind this call before the same drain.
bool UnityAdsSdk::start_show(const std::string& placement) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || !s.show_pending) {
        return false;
    }
    const std::uint64_t serial = s.show_serial;
    core_->post([this, placement, serial] { finish_open(placement, serial); });
    return true;
}

bool UnityAdsSdk::click(const std::string& placement) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || (!s.open && !s.show_pending)) {
        return false;
    }
    core_->post([this, placement] {
        // Looked up when the click is delivered, so it is the receiver stored for the placement at
        // that moment.
        auto receiver = show_receivers_[placement];
        if (receiver.on_show_click) {
            receiver.on_show_click(placement);
        }
    });
    return true;
}

// Accepts a show still waiting to open so that start_show() and complete_show() can be queued
// together. The result says only that the end was queued: if the ad is not open when it runs,
// end_close() refuses and the receiver is not told.
bool UnityAdsSdk::complete_show(const std::string& placement, UnityAdsShowCompletionState state) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || (!s.open && !s.show_pending)) {
        return false;
    }
    const std::uint64_t serial = s.show_serial;
    core_->post([this, placement, serial, state] { finish_complete(placement, serial, state); });
    return true;
}

// Covers a show that fails to open, so an ad already open is refused.
bool UnityAdsSdk::fail_show(const std::string& placement, UnityAdsShowError error,
                            const std::string& message) {
    AdSlot& s = slot(placement);
    if (!core_->scripted() || !s.show_pending) {
        return false;
    }
    const std::uint64_t serial = s.show_serial;
    core_->post([this, placement, serial, error, message] {
        AdSlot& slot_now = slot(placement);
        // Checked again because a start_show() queued earlier may have opened the ad since.
        if (slot_now.show_serial != serial || !slot_now.show_pending) {
            return;
        }
        // Frees the slot for another show. The ad itself was used up by begin_show(), so the
        // placement has to be loaded again first.
        slot_now.show_pending = false;
        auto receiver = show_receivers_[placement];
        if (receiver.on_show_failure) {
            receiver.on_show_failure(placement, error, message);
        }
    });
    return true;
}

void UnityAdsSdk::banner_set_position(UnityBannerPosition position) {
    core_->record("banner.position", {{"position", position_name(position)}});
    banner_position_ = position;
}

// All banner placements share one slot, so loading a second placement replaces the first.
// begin_load() leaves `visible` alone: a banner on screen disappears from banners() while the new
// one loads and returns when it fills, with no further banner_show().
void UnityAdsSdk::banner_load(const std::string& placement, UnityBannerLoadReceiver receiver) {
    core_->record("banner.load", {{"placement", placement}});
    banner_placement_ = placement;
    banner_receiver_ = std::move(receiver);
    const std::uint64_t serial = banner_->begin_load();
    core_->tally("banner.load");
    if (!initialized_) {
        banner_->load_pending = false;
        core_->post([this, serial] { finish_banner(serial, false, "Unity Ads is not initialized"); });
    } else {
        // "No fill" is passed in both cases, as finish_banner() reads the message only for a
        // failure.
        core_->deliver_load([this, serial](bool filled) { finish_banner(serial, filled, "No fill"); });
    }
}

// Unlike finish_load(), this schedules no expiry: a filled banner stays loaded until the next
// banner_load().
void UnityAdsSdk::finish_banner(std::uint64_t serial, bool filled, const std::string& message) {
    if (serial != banner_->load_serial) {
        return;  // a newer load replaced this one
    }
    banner_->end_load(serial, filled);
    core_->tally(filled ? "banner.fill" : "banner.fail");
    auto receiver = banner_receiver_;
    if (filled && receiver.on_loaded) {
        receiver.on_loaded();
    } else if (!filled && receiver.on_error) {
        receiver.on_error(message);
    }
}

bool UnityAdsSdk::banner_is_loaded() const {
    return banner_->loaded;
}

void UnityAdsSdk::banner_show(const std::string& placement) {
    core_->record("banner.show", {{"placement", placement}});
    // A request that comes before the fill, or names another placement, is recorded but not
    // remembered, so the caller has to show the banner after it has loaded.
    if (banner_->loaded && placement == banner_placement_) {
        banner_->visible = true;
    }
}

void UnityAdsSdk::banner_hide() {
    core_->record("banner.hide");
    // Only hides: the banner stays loaded, and banner_show() can bring it back without a new load.
    banner_->visible = false;
}

bool UnityAdsSdk::fill_banner() {
    if (!core_->scripted() || !banner_->load_pending) {
        return false;
    }
    // As in fill(), clearing the flag here allows one scripted outcome for each banner load.
    banner_->load_pending = false;
    const std::uint64_t serial = banner_->load_serial;
    core_->post([this, serial] { finish_banner(serial, true, ""); });
    return true;
}

bool UnityAdsSdk::fail_banner() {
    if (!core_->scripted() || !banner_->load_pending) {
        return false;
    }
    banner_->load_pending = false;
    const std::uint64_t serial = banner_->load_serial;
    core_->post([this, serial] { finish_banner(serial, false, "No fill"); });
    return true;
}

// `overlay` is a snapshot from overlays() and may be stale; close_early() compares its show
// serial, so a click on an ad that has since ended cannot close a newer one on the same placement.
// The slot closes at once, while the receiver hears of it at the next drain.
bool UnityAdsSdk::close_by_user(const AdOverlay& overlay) {
    if (overlay.network != "unity") {
        return false;
    }
    auto it = slots_.find(overlay.key);
    if (it == slots_.end() || !it->second.close_early(overlay.show)) {
        return false;
    }
    // The receiver of the show that was closed, whatever a later show hands over.
    core_->post([placement = overlay.key, receiver = show_receivers_[overlay.key]] {
        if (receiver.on_show_complete) {
            receiver.on_show_complete(placement, UnityAdsShowCompletionState::kSkipped);
        }
    });
    return true;
}

std::vector<AdOverlay> UnityAdsSdk::overlays() const {
    std::vector<AdOverlay> out;
    for (const auto& [placement, s] : slots_) {
        // A show still waiting to open is left out, as nothing is on screen yet.
        if (s.open) {
            // The placement and serial let close_by_user() find this very show again. For an ad
            // opened at 20 s with show_seconds 5, time_left() gives 3 at 22 s. In scripted mode it
            // stops at 0 and the ad stays listed until the test or the viewer closes it.
            out.push_back(AdOverlay{"unity", "video",
                                    s.time_left(core_->behaviour().show_seconds, core_->now()), placement,
                                    s.show_serial, ""});
        }
    }
    return out;
}

std::vector<ShownBanner> UnityAdsSdk::banners() const {
    // Both flags are needed: `visible` can outlast a reload, during which there is no banner to
    // draw.
    if (!banner_->loaded || !banner_->visible) {
        return {};
    }
    return {ShownBanner{"unity", "banner", anchor_of(banner_position_), 320, 50}};
}

}  // namespace convoy
