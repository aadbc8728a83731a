/*
 * Simulates an ad network for the game: requests to start, load and show ads are recorded or
 * counted on a shared SimCore, and their outcomes come back later as events on callbacks_. The
 * state of an ad sits in slots_, keyed by format and unit id, while views_ holds the position of
 * created banners and mrecs. A load or show takes a serial from its slot, and the finish_ method
 * that ends it hands the serial back, so the slot can turn down an outcome that no longer applies.
 * In scripted mode a test drives the outcomes through fill, fail, display, hide and similar calls,
 * which check the slot and then post the step. overlays() and banners() read the same slots to
 * tell what is on screen.
 */
#include "platform/ad_sdks/applovin_sdk.h"

#include <utility>

#include "platform/ad_sdks/sim_core.h"

namespace convoy {
namespace {

// These names are the prefix of recorded calls and tallies, so kMrec gives "mrec.create" and
// "mrec.load". They are also the format text of an AdOverlay, which close_by_user compares, so a
// changed name alters all of these together.
const char* format_name(MaxFormat format) {
    switch (format) {
        case MaxFormat::kBanner:
            return "banner";
        case MaxFormat::kMrec:
            return "mrec";
        case MaxFormat::kInterstitial:
            return "interstitial";
        case MaxFormat::kRewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new format is left out of the switch.
    return "banner";
}

const char* position_name(MaxAdPosition position) {
    switch (position) {
        case MaxAdPosition::kTopLeft:
            return "top_left";
        case MaxAdPosition::kTopCenter:
            return "top_center";
        case MaxAdPosition::kTopRight:
            return "top_right";
        case MaxAdPosition::kCentered:
            return "centered";
        case MaxAdPosition::kCenterLeft:
            return "center_left";
        case MaxAdPosition::kCenterRight:
            return "center_right";
        case MaxAdPosition::kBottomLeft:
            return "bottom_left";
        case MaxAdPosition::kBottomCenter:
            return "bottom_center";
        case MaxAdPosition::kBottomRight:
            return "bottom_right";
    }
    return "top_center";
}

// Turns the network's position into the anchor that banners() reports. A value outside the
// enumerators falls back to top centre, as in position_name.
ScreenAnchor anchor_of(MaxAdPosition position) {
    switch (position) {
        case MaxAdPosition::kTopLeft:
            return ScreenAnchor::kTopLeft;
        case MaxAdPosition::kTopCenter:
            return ScreenAnchor::kTopCenter;
        case MaxAdPosition::kTopRight:
            return ScreenAnchor::kTopRight;
        case MaxAdPosition::kCentered:
            return ScreenAnchor::kCenter;
        case MaxAdPosition::kCenterLeft:
            return ScreenAnchor::kCenterLeft;
        case MaxAdPosition::kCenterRight:
            return ScreenAnchor::kCenterRight;
        case MaxAdPosition::kBottomLeft:
            return ScreenAnchor::kBottomLeft;
        case MaxAdPosition::kBottomCenter:
            return ScreenAnchor::kBottomCenter;
        case MaxAdPosition::kBottomRight:
            return ScreenAnchor::kBottomRight;
    }
    return ScreenAnchor::kTopCenter;
}

// Full-screen formats go through show, open and close and can expire. Banners and mrecs have a
// view and a visible flag instead, so display, click, hide and expire refuse them.
bool full_screen(MaxFormat format) {
    return format == MaxFormat::kInterstitial || format == MaxFormat::kRewarded;
}

}  // namespace

AppLovinSdk::AppLovinSdk(Engine& engine, SimOptions options)
    : core_(SimCore::create(engine, "applovin", options)) {}

AppLovinSdk::~AppLovinSdk() = default;

const std::vector<SdkCall>& AppLovinSdk::calls() const {
    return core_->calls();
}

const std::map<std::string, int>& AppLovinSdk::tallies() const {
    return core_->tallies();
}

// Indexing inserts a default slot when the key is new, so even a question asked through this
// method leaves an entry behind. Const queries go through find_slot, which adds nothing.
AdSlot& AppLovinSdk::slot(MaxFormat format, const std::string& unit_id) {
    return slots_[{format, unit_id}];
}

const AdSlot* AppLovinSdk::find_slot(MaxFormat format, const std::string& unit_id) const {
    // The string_view key avoids copying unit_id for a lookup; it depends on slots_ having a
    // comparator that accepts such a pair.
    auto it = slots_.find(std::pair<MaxFormat, std::string_view>(format, unit_id));
    return it == slots_.end() ? nullptr : &it->second;
}

void AppLovinSdk::set_sdk_key(const std::string& key) {
    // Only the key's length enters the call record, never its text: a key of 10 characters is
    // recorded as "10".
    core_->record("set_sdk_key", {{"length", std::to_string(key.size())}});
    sdk_key_ = key;
}

void AppLovinSdk::initialize() {
    core_->record("initialize");
    if (core_->scripted()) {
        start_pending_ = true;
        return;
    }
    // Start-up takes as long as a simulated load, since both use load_seconds.
    core_->deliver(core_->behaviour().load_seconds, [this] {
        // Must be set before the event: configuration() reports kUnknown while it is false, so the
        // other order would hand listeners an unknown dialog state.
        initialized_ = true;
        callbacks_.on_sdk_initialized.emit(configuration());
    });
}

bool AppLovinSdk::complete_start() {
    if (!core_->scripted() || !start_pending_) {
        return false;
    }
    // Cleared here and not in the posted step, so a second call before the drain returns false and
    // start-up is announced once.
    start_pending_ = false;
    core_->post([this] {
        initialized_ = true;
        callbacks_.on_sdk_initialized.emit(configuration());
    });
    return true;
}

MaxSdkConfiguration AppLovinSdk::configuration() const {
    return MaxSdkConfiguration{initialized_ ? dialog_state_ : MaxConsentDialogState::kUnknown};
}

void AppLovinSdk::set_has_user_consent(bool consent) {
    core_->record("set_has_user_consent", {{"consent", consent ? "true" : "false"}});
    // Appends instead of overwriting, so the whole sequence of answers is kept, with the latest at
    // the back.
    consents_.push_back(consent);
}

// Shared by all formats. The lambda copies unit_id because the outcome arrives after this call,
// when the caller's string may be gone. A failure delivered this way carries a default
// MaxErrorInfo; only fail() supplies a specific error.
void AppLovinSdk::start_load(MaxFormat format, const std::string& unit_id) {
    AdSlot& s = slot(format, unit_id);
    const std::uint64_t serial = s.begin_load();
    core_->tally(std::string(format_name(format)) + ".load");
    core_->deliver_load([this, format, unit_id, serial](bool filled) {
        finish_load(format, unit_id, serial, filled, MaxErrorInfo{});
    });
}

void AppLovinSdk::finish_load(MaxFormat format, const std::string& unit_id, std::uint64_t serial, bool filled,
                              const MaxErrorInfo& error) {
    // An outcome the slot turns down ends here, before it can be tallied, start an expiry or reach
    // a listener.
    if (!slot(format, unit_id).end_load(serial, filled)) {
        return;
    }
    core_->tally(std::string(format_name(format)) + (filled ? ".fill" : ".fail"));
    // Only a filled full-screen ad goes stale. The timer carries its load's serial: if load 1 is
    // followed by load 2, the first timer still asks to expire 1, not 2.
    if (filled && full_screen(format)) {
        core_->deliver_expiry([this, format, unit_id, serial] { finish_expire(format, unit_id, serial); });
    }
    const MaxAdInfo info{unit_id};
    switch (format) {
        case MaxFormat::kBanner:
            filled ? callbacks_.on_banner_loaded.emit(unit_id, info)
                   : callbacks_.on_banner_load_failed.emit(unit_id, error);
            break;
        case MaxFormat::kMrec:
            filled ? callbacks_.on_mrec_loaded.emit(unit_id, info)
                   : callbacks_.on_mrec_load_failed.emit(unit_id, error);
            break;
        case MaxFormat::kInterstitial:
            filled ? callbacks_.on_interstitial_loaded.emit(unit_id, info)
                   : callbacks_.on_interstitial_load_failed.emit(unit_id, error);
            break;
        case MaxFormat::kRewarded:
            filled ? callbacks_.on_rewarded_loaded.emit(unit_id, info)
                   : callbacks_.on_rewarded_load_failed.emit(unit_id, error);
            break;
    }
}

// Creating a view also starts its load, so banners and mrecs have no separate load call. Creating
// the same unit again overwrites the position, hides the view and starts another load.
void AppLovinSdk::create_view(MaxFormat format, const std::string& unit_id, MaxAdPosition position) {
    core_->record(std::string(format_name(format)) + ".create",
                  {{"unit_id", unit_id}, {"position", position_name(position)}});
    views_[{format, unit_id}] = View{position, true};
    // A new view stays hidden until its show call, because banners() wants both loaded and
    // visible. A fill alone therefore draws nothing.
    slot(format, unit_id).visible = false;
    start_load(format, unit_id);
}

void AppLovinSdk::set_visible(MaxFormat format, const std::string& unit_id, bool visible, const char* what) {
    core_->record(std::string(format_name(format)) + "." + what, {{"unit_id", unit_id}});
    // The request is recorded either way, but only a created view changes. The test also keeps
    // slot() from adding an entry for an unknown unit.
    if (views_.count({format, unit_id}) != 0) {
        slot(format, unit_id).visible = visible;
    }
}

void AppLovinSdk::destroy_view(MaxFormat format, const std::string& unit_id) {
    core_->record(std::string(format_name(format)) + ".destroy", {{"unit_id", unit_id}});
    // The view and its slot go together, since banners() needs both. For a unit that was never
    // created, both erasures do nothing and only the record remains.
    views_.erase({format, unit_id});
    slots_.erase({format, unit_id});
}

void AppLovinSdk::create_banner(const std::string& unit_id, MaxAdPosition position) {
    create_view(MaxFormat::kBanner, unit_id, position);
}

void AppLovinSdk::set_banner_extra_parameter(const std::string& unit_id, const std::string& key,
                                             const std::string& value) {
    // The parameter is only recorded; it has no effect on the simulated banner.
    core_->record("banner.extra", {{"unit_id", unit_id}, {"key", key}, {"value", value}});
}

void AppLovinSdk::set_banner_background_color(const std::string& unit_id, MaxColor color) {
    // to_string writes six decimals and the first four characters are kept, which cuts instead of
    // rounding: 0.5 becomes "0.50" and 0.999 becomes "0.99".
    auto text = [](float v) { return std::to_string(v).substr(0, 4); };
    core_->record("banner.color", {{"unit_id", unit_id},
                                   {"r", text(color.r)},
                                   {"g", text(color.g)},
                                   {"b", text(color.b)},
                                   {"a", text(color.a)}});
}

void AppLovinSdk::show_banner(const std::string& unit_id) {
    set_visible(MaxFormat::kBanner, unit_id, true, "show");
}
void AppLovinSdk::hide_banner(const std::string& unit_id) {
    set_visible(MaxFormat::kBanner, unit_id, false, "hide");
}
void AppLovinSdk::destroy_banner(const std::string& unit_id) {
    destroy_view(MaxFormat::kBanner, unit_id);
}
// Mrecs take the same path as banners. The format is part of the key, so a banner and an mrec with
// the same unit id keep separate state.
void AppLovinSdk::create_mrec(const std::string& unit_id, MaxAdPosition position) {
    create_view(MaxFormat::kMrec, unit_id, position);
}
void AppLovinSdk::show_mrec(const std::string& unit_id) {
    set_visible(MaxFormat::kMrec, unit_id, true, "show");
}
void AppLovinSdk::hide_mrec(const std::string& unit_id) {
    set_visible(MaxFormat::kMrec, unit_id, false, "hide");
}
void AppLovinSdk::destroy_mrec(const std::string& unit_id) {
    destroy_view(MaxFormat::kMrec, unit_id);
}

void AppLovinSdk::load_interstitial(const std::string& unit_id) {
    // Recorded here because start_load only tallies: calls() tells what the game asked for,
    // tallies() what the network did.
    core_->record("interstitial.load", {{"unit_id", unit_id}});
    start_load(MaxFormat::kInterstitial, unit_id);
}

bool AppLovinSdk::is_interstitial_ready(const std::string& unit_id) const {
    const AdSlot* s = find_slot(MaxFormat::kInterstitial, unit_id);
    return s != nullptr && s->loaded;
}

bool AppLovinSdk::is_expired(MaxFormat format, const std::string& unit_id) const {
    const AdSlot* s = find_slot(format, unit_id);
    // Answers for any format, but only full-screen ads are given an expiry. A unit without a slot
    // counts as not expired.
    return s != nullptr && s->expired;
}

void AppLovinSdk::show_interstitial(const std::string& unit_id) {
    core_->record("interstitial.show", {{"unit_id", unit_id}});
    start_show(MaxFormat::kInterstitial, unit_id);
}

void AppLovinSdk::load_rewarded_ad(const std::string& unit_id) {
    core_->record("rewarded.load", {{"unit_id", unit_id}});
    start_load(MaxFormat::kRewarded, unit_id);
}

bool AppLovinSdk::is_rewarded_ad_ready(const std::string& unit_id) const {
    const AdSlot* s = find_slot(MaxFormat::kRewarded, unit_id);
    return s != nullptr && s->loaded;
}

void AppLovinSdk::show_rewarded_ad(const std::string& unit_id) {
    core_->record("rewarded.show", {{"unit_id", unit_id}});
    start_show(MaxFormat::kRewarded, unit_id);
}

void AppLovinSdk::start_show(MaxFormat format, const std::string& unit_id) {
    const std::uint64_t serial = slot(format, unit_id).begin_show();
    // Serial 0 means the slot had nothing to show. The failure is posted, so the listener does not
    // run inside the game's own show call.
    if (serial == 0) {
        core_->tally(std::string(format_name(format)) + ".refused");
        // Showing an ad that is not ready fails its display, as the network does.
        core_->post([this, format, unit_id] {
            const MaxErrorInfo error{-24, "Ad not ready"};
            const MaxAdInfo info{unit_id};
            if (format == MaxFormat::kInterstitial) {
                callbacks_.on_interstitial_display_failed.emit(unit_id, error, info);
            } else {
                callbacks_.on_rewarded_display_failed.emit(unit_id, error, info);
            }
        });
        return;
    }
    core_->tally(std::string(format_name(format)) + ".show");
    // Stays empty for an interstitial, which tells the core that this show has no reward step.
    std::function<void()> reward;
    if (format == MaxFormat::kRewarded) {
        reward = [this, unit_id, serial] {
            const AdSlot& s = slot(MaxFormat::kRewarded, unit_id);
            // Pays only while this very show is open. If show 3 was closed and show 4 is now open,
            // the reward step of show 3 finds serial 4 and emits nothing.
            if (s.open && s.show_serial == serial) {
                callbacks_.on_rewarded_received_reward.emit(unit_id, MaxReward{}, MaxAdInfo{unit_id});
            }
        };
    }
    core_->deliver_show([this, format, unit_id, serial] { finish_display(format, unit_id, serial); },
                        std::move(reward),
                        [this, format, unit_id, serial] { finish_hide(format, unit_id, serial); });
}

void AppLovinSdk::finish_display(MaxFormat format, const std::string& unit_id, std::uint64_t serial) {
    // The time comes from the same clock that overlays() later passes to time_left, so the two can
    // be compared.
    if (!slot(format, unit_id).end_open(serial, core_->now())) {
        return;
    }
    const MaxAdInfo info{unit_id};
    format == MaxFormat::kInterstitial ? callbacks_.on_interstitial_displayed.emit(unit_id, info)
                                       : callbacks_.on_rewarded_displayed.emit(unit_id, info);
}

void AppLovinSdk::finish_hide(MaxFormat format, const std::string& unit_id, std::uint64_t serial) {
    // When the slot does not accept the close, for instance because the serial belongs to another
    // show, no hidden event is sent.
    if (!slot(format, unit_id).end_close(serial)) {
        return;
    }
    const MaxAdInfo info{unit_id};
    format == MaxFormat::kInterstitial ? callbacks_.on_interstitial_hidden.emit(unit_id, info)
                                       : callbacks_.on_rewarded_hidden.emit(unit_id, info);
}

void AppLovinSdk::finish_expire(MaxFormat format, const std::string& unit_id, std::uint64_t serial) {
    // Looks the slot up without creating one. Expiry sends no event: the game notices it through
    // the ready queries or is_expired, and the tally counts it.
    auto it = slots_.find({format, unit_id});
    if (it != slots_.end() && it->second.expire_load(serial)) {
        core_->tally(std::string(format_name(format)) + ".expire");
    }
}

bool AppLovinSdk::expire(MaxFormat format, const std::string& unit_id) {
    const AdSlot* s = find_slot(format, unit_id);
    if (!core_->scripted() || !full_screen(format) || s == nullptr || !s->loaded) {
        return false;
    }
    // The serial is taken now, so the posted step is tied to the ad that was loaded at the time of
    // the call, even if another load starts before the drain.
    const std::uint64_t serial = s->load_serial;
    core_->post([this, format, unit_id, serial] { finish_expire(format, unit_id, serial); });
    return true;
}

// Unlike display and hide, this and fail accept every format, since banners and mrecs load too.
bool AppLovinSdk::fill(MaxFormat format, const std::string& unit_id) {
    AdSlot& s = slot(format, unit_id);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    // Cleared at once, so another fill or fail for the same load returns false before the drain.
    // The serial still tells finish_load which load is meant.
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post(
        [this, format, unit_id, serial] { finish_load(format, unit_id, serial, true, MaxErrorInfo{}); });
    return true;
}

bool AppLovinSdk::fail(MaxFormat format, const std::string& unit_id, MaxErrorInfo error) {
    AdSlot& s = slot(format, unit_id);
    if (!core_->scripted() || !s.load_pending) {
        return false;
    }
    s.load_pending = false;
    const std::uint64_t serial = s.load_serial;
    core_->post(
        [this, format, unit_id, serial, error] { finish_load(format, unit_id, serial, false, error); });
    return true;
}

bool AppLovinSdk::display(MaxFormat format, const std::string& unit_id) {
    const AdSlot* s = find_slot(format, unit_id);
    // show_pending is left set until the posted step runs, which lets a test queue further steps
    // for the same show before draining.
    if (!core_->scripted() || !full_screen(format) || s == nullptr || !s->show_pending) {
        return false;
    }
    const std::uint64_t serial = s->show_serial;
    core_->post([this, format, unit_id, serial] { finish_display(format, unit_id, serial); });
    return true;
}

bool AppLovinSdk::click(MaxFormat format, const std::string& unit_id) {
    const AdSlot* s = find_slot(format, unit_id);
    // A pending show is enough, not just an open one, so a test can call display, click and hide
    // in a row ahead of a single drain. Reward and pay_revenue follow the same rule.
    if (!core_->scripted() || !full_screen(format) || s == nullptr || (!s->open && !s->show_pending)) {
        return false;
    }
    core_->post([this, format, unit_id] {
        format == MaxFormat::kInterstitial
            ? callbacks_.on_interstitial_clicked.emit(unit_id, MaxAdInfo{unit_id})
            : callbacks_.on_rewarded_clicked.emit(unit_id, MaxAdInfo{unit_id});
    });
    return true;
}

bool AppLovinSdk::hide(MaxFormat format, const std::string& unit_id) {
    const AdSlot* s = find_slot(format, unit_id);
    if (!core_->scripted() || !full_screen(format) || s == nullptr || (!s->open && !s->show_pending)) {
        return false;
    }
    const std::uint64_t serial = s->show_serial;
    core_->post([this, format, unit_id, serial] { finish_hide(format, unit_id, serial); });
    return true;
}

bool AppLovinSdk::fail_display(MaxFormat format, const std::string& unit_id, MaxErrorInfo error) {
    AdSlot* s = &slot(format, unit_id);
    if (!core_->scripted() || !full_screen(format) || !s->show_pending) {
        return false;
    }
    const std::uint64_t serial = s->show_serial;
    core_->post([this, format, unit_id, serial, error] {
        AdSlot& now = slot(format, unit_id);
        // Checked again at the drain, because the show may have opened or been replaced since the
        // call. Two fail_display calls in a row both return true, yet the first step clears the
        // flag and the second emits nothing.
        if (now.show_serial != serial || !now.show_pending) {
            return;
        }
        // Cleared before the event, so a listener that reacts by loading or showing again does not
        // find the failed show still pending.
        now.show_pending = false;
        const MaxAdInfo info{unit_id};
        format == MaxFormat::kInterstitial
            ? callbacks_.on_interstitial_display_failed.emit(unit_id, error, info)
            : callbacks_.on_rewarded_display_failed.emit(unit_id, error, info);
    });
    return true;
}

bool AppLovinSdk::reward(const std::string& unit_id, MaxReward reward) {
    const AdSlot* s = find_slot(MaxFormat::kRewarded, unit_id);
    if (!core_->scripted() || s == nullptr || (!s->open && !s->show_pending)) {
        return false;
    }
    // The state is tested at the call and not again in the step, and the reward is the test's own,
    // whereas start_show pays a default MaxReward.
    core_->post([this, unit_id, reward] {
        callbacks_.on_rewarded_received_reward.emit(unit_id, reward, MaxAdInfo{unit_id});
    });
    return true;
}

bool AppLovinSdk::pay_revenue(const std::string& unit_id) {
    const AdSlot* s = find_slot(MaxFormat::kRewarded, unit_id);
    if (!core_->scripted() || s == nullptr || (!s->open && !s->show_pending)) {
        return false;
    }
    core_->post([this, unit_id] {
        // Revenue is reported only on a test's request and for rewarded ads, with fixed values.
        callbacks_.on_rewarded_revenue_paid.emit(unit_id, MaxAdInfo{unit_id, "simulated", 0.01});
    });
    return true;
}

// Works in both modes, as it has no scripted check. The overlay should come from overlays(), whose
// format, key and show fields lead back to the slot.
bool AppLovinSdk::close_by_user(const AdOverlay& overlay) {
    if (overlay.network != "applovin") {
        return false;
    }
    MaxFormat format = MaxFormat::kInterstitial;
    if (overlay.format == format_name(MaxFormat::kRewarded)) {
        format = MaxFormat::kRewarded;
    } else if (overlay.format != format_name(MaxFormat::kInterstitial)) {
        return false;
    }
    auto it = slots_.find({format, overlay.key});
    // The show serial keeps an old overlay from closing a later show of the same unit. The slot is
    // changed during this call, while the hidden event waits for the drain.
    if (it == slots_.end() || !it->second.close_early(overlay.show)) {
        return false;
    }
    // Copies the key, because the caller's overlay may no longer exist when the step runs.
    core_->post([this, format, unit_id = overlay.key] {
        const MaxAdInfo info{unit_id};
        format == MaxFormat::kInterstitial ? callbacks_.on_interstitial_hidden.emit(unit_id, info)
                                           : callbacks_.on_rewarded_hidden.emit(unit_id, info);
    });
    return true;
}

std::vector<AdOverlay> AppLovinSdk::overlays() const {
    std::vector<AdOverlay> out;
    for (const auto& [key, s] : slots_) {
        if (full_screen(key.first) && s.open) {
            // A default MaxReward, the same value start_show pays, so the text on the overlay
            // matches the reward. An interstitial gets an empty text.
            const MaxReward paid{};  // what a watched rewarded ad pays
            out.push_back(AdOverlay{
                "applovin", format_name(key.first),
                s.time_left(core_->behaviour().show_seconds, core_->now()), key.second, s.show_serial,
                key.first == MaxFormat::kRewarded ? describe_reward(paid.amount, paid.label) : ""});
        }
    }
    return out;
}

std::vector<ShownBanner> AppLovinSdk::banners() const {
    std::vector<ShownBanner> out;
    for (const auto& [key, view] : views_) {
        // The position comes from the view and the state from the slot. A banner that is filled
        // but not shown, or shown but not yet filled, is left out.
        const AdSlot* s = find_slot(key.first, key.second);
        if (s != nullptr && s->loaded && s->visible) {
            const bool mrec = key.first == MaxFormat::kMrec;
            // Sizes are fixed per format: 300 by 250 for an mrec, 320 by 50 for a banner.
            out.push_back(ShownBanner{"applovin", mrec ? "mrec" : "banner", anchor_of(view.position),
                                      mrec ? 300 : 320, mrec ? 250 : 50});
        }
    }
    return out;
}

}  // namespace convoy
