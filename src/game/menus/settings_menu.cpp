/*
 * Runs the settings panel: button handlers turn each press into an edit of the GameSettings in the
 * store, and refresh redraws texts and colours from what the store then holds, so the widgets keep
 * no values of their own. Those edits pass through change, which clicks, applies and redraws; the
 * control scheme is the exception and lives in PreferenceStore. Rebinding spans several updates:
 * startRebind or startPadRebind fills waiting_, then update hands named keys and buttons to
 * take_key or take_pad_button until one of them empties it. awake has to run before any edit or
 * redraw, because it sets store_.
 */
#include "game/menus/settings_menu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "game/driving/sound_manager.h"
#include "game/level/stored_progress.h"
#include "platform/engine/display_area.h"
#include "platform/engine/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

constexpr std::size_t kShownRows = SettingsMenu::kShownCount;
const glm::vec4 kLit{0.95F, 0.72F, 0.20F, 1.0F};
const glm::vec4 kDim{0.22F, 0.24F, 0.20F, 1.0F};
const glm::vec4 kSlot{0.30F, 0.38F, 0.20F, 0.95F};
const glm::vec4 kWaiting{0.20F, 0.45F, 0.70F, 1.0F};
const glm::vec4 kRefused{0.75F, 0.18F, 0.15F, 1.0F};
constexpr float kDeadZoneStep = 0.05F;

// Hands back a reference into `s`, so one lookup serves both reading and writing. kMaster leaves
// the switch to reach the last return, which also covers a value outside the enum.
float& volume_of(GameSettings& s, SettingsMenu::Volume which) {
    switch (which) {
        case SettingsMenu::Volume::kMusic:
            return s.music_volume;
        case SettingsMenu::Volume::kEffects:
            return s.effects_volume;
        case SettingsMenu::Volume::kMaster:
            break;
    }
    return s.master_volume;
}

// The volume in tenths, as the bar shows it.
int volume_steps(float volume) {
    // Rounding, not truncation, decides the last segment: 0.75 gives 7.5 and lights 8, while 0.72
    // lights 7.
    return static_cast<int>(std::lround(volume * static_cast<float>(SettingsMenu::kVolumeSteps)));
}

void set_text(const Ref<UiText>& text, const std::string& value) {
    if (UiText* t = text.get()) {
        t->text = value;
    }
}

void set_colour(const Ref<UiImage>& image, glm::vec4 colour) {
    if (UiImage* i = image.get()) {
        i->color = colour;
    }
}

std::string size_text(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// The next entry of `choices` after (or before, delta -1) `current` in a ring; an entry not
// in the list steps to the first one past it by `less`.
template <typename T, typename Less>
T step_choice(const std::vector<T>& choices, const T& current, int delta, Less less) {
    // `choices` must hold at least one entry, because n is the divisor below.
    const auto n = static_cast<int>(choices.size());
    auto it = std::find(choices.begin(), choices.end(), current);
    int at = 0;
    if (it != choices.end()) {
        at = static_cast<int>(it - choices.begin()) + delta;
    } else {
        // In an ascending list, the count of smaller entries is the index of the first larger one.
        // With 30, 60, 120 and a current 75 the count is 2: up takes index 2 (120), down takes
        // index 1 (60).
        at = static_cast<int>(
            std::count_if(choices.begin(), choices.end(), [&](const T& c) { return less(c, current); }));
        at += delta > 0 ? 0 : -1;
    }
    // C++ % keeps the sign of its left side, so n is added before the second %. With n = 4, index
    // -1 becomes 3 and index 4 becomes 0.
    return choices[static_cast<std::size_t>(((at % n) + n) % n)];
}

}  // namespace

std::string volume_text(float volume) {
    return std::to_string(static_cast<int>(std::lround(volume * 100.0F))) + "%";
}

std::string frame_cap_text(int cap) {
    return cap == 0 ? std::string("None") : std::to_string(cap) + " fps";
}

const char* quality_text(QualityChoice choice) {
    switch (choice) {
        case QualityChoice::kLow:
            return "Low";
        case QualityChoice::kHigh:
            return "High";
        case QualityChoice::kAuto:
            break;
    }
    return "Auto";
}

std::string pad_button_label(const std::string& name) {
    static const std::array<std::pair<const char*, const char*>, 11> kShort{{
        {"leftshoulder", "LB"},
        {"rightshoulder", "RB"},
        {"leftstick", "L3"},
        {"rightstick", "R3"},
        {"dpup", "D-pad up"},
        {"dpdown", "D-pad down"},
        {"dpleft", "D-pad left"},
        {"dpright", "D-pad right"},
        {"back", "Back"},
        {"start", "Start"},
        {"guide", "Guide"},
    }};
    for (const auto& [sdl, label] : kShort) {
        if (name == sdl) {
            return label;
        }
    }
    // Names outside the table keep their spelling apart from a capital first letter: "a" becomes
    // "A". The unsigned char cast is needed because toupper is undefined for negative char values.
    std::string label = name;
    if (!label.empty()) {
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    }
    return label;
}

const char* control_scheme_name(int scheme) {
    switch (scheme) {
        case 0:
            return "Buttons";
        case 2:
            return "Tilt";
        default:
            return "Wheel";
    }
}

void SettingsMenu::awake() {
    store_ = engine().services().find<SettingsStore>();
    if (store_ == nullptr) {
        // A screen built without the run's settings (tests) still works, in memory.
        store_ = &engine().services().set(std::make_unique<SettingsStore>());
    }
    refresh();
}

void SettingsMenu::click() {
    if (SoundManager* s = sound.get()) {
        s->ButtonClickSound();
    }
}

// The edit goes to the store before refresh, so the panel redraws the new values rather than the
// old ones.
void SettingsMenu::change(const std::function<void(GameSettings&)>& edit) {
    click();
    store_->change(edit);
    refresh();
}

void SettingsMenu::update() {
    if (overlay.get() != nullptr && !is_shown(overlay)) {
        return;  // an overlay that is not open answers nothing
    }
    Input& input = engine().input();
    if (waiting_) {
        // The panel answers the keys alone while it waits: Escape cancels, it does not leave.
        input.take_key_down(Key::kBack);
        input.claim_keys();
        // take_key empties waiting_ once a key is accepted or the wait is cancelled. Stopping
        // there matters when two keys go down together, since a second take_key would read an
        // empty optional.
        for (const std::string& key : input.named_keys_down()) {
            take_key(key);
            if (!waiting_) {
                break;
            }
        }
        // Buttons count only if no key has just ended the wait and the waiting slot is a pad slot;
        // a key slot ignores them.
        for (const std::string& button : input.named_pad_buttons_down()) {
            if (!waiting_ || !waiting_pad_) {
                break;
            }
            take_pad_button(button);
        }
    } else if (input.take_key_down(Key::kBack)) {
        leave();
        return;
    }
    refresh();
}

// Requires waiting_ to hold a slot. Each path either empties waiting_ to end the wait or leaves it
// filled so that the next key is tried.
void SettingsMenu::take_key(const std::string& key) {
    const auto [action, slot] = *waiting_;
    if (key == "Escape") {
        waiting_.reset();
        set_text(status, "");
        return;
    }
    const std::size_t a = static_cast<std::size_t>(action);
    if (waiting_pad_) {
        // A pad slot takes pad buttons; of the keys only Delete and Backspace, which clear it.
        if (key == "Delete" || key == "Backspace") {
            KeySlots buttons = store_->get().pad_buttons[a];
            buttons[slot].clear();
            // The wait ends before change, whose refresh would otherwise still draw the slot as
            // waiting.
            waiting_.reset();
            change([&](GameSettings& s) { s.pad_buttons[a] = buttons; });
            set_text(status, "");
        }
        return;
    }
    if (key == "Delete" || key == "Backspace") {
        // The clearing is tried on a copy first, because the back action must keep at least one
        // key. If its only key sits in slot 0, clearing slot 0 is refused and the wait goes on;
        // with slot 1 filled too, it goes through.
        KeySlots keys = store_->get().keys[a];
        keys[slot].clear();
        if (action == KeyAction::kBack && keys[0].empty() && keys[1].empty()) {
            set_text(status, "The back key needs a key");
            return;
        }
        waiting_.reset();
        change([&, slot = slot](GameSettings& s) { s.keys[a][slot].clear(); });
        set_text(status, "");
        return;
    }
    // bind_key works on a copy of the whole table, which is stored only if nothing was refused;
    // otherwise the copy is dropped and the settings stay as they were.
    KeyBindings keys = store_->get().keys;
    const std::optional<KeyUse> refused = bind_key(keys, action, slot, key);
    if (refused) {
        conflict_ = refused;
        set_text(status, "\"" + key + "\" is already bound to " + key_action_label(refused->action) +
                             ": choose another key");
        return;  // still waiting for a key for this slot
    }
    waiting_.reset();
    conflict_.reset();
    change([&](GameSettings& s) { s.keys = keys; });
    set_text(status, "");
}

// The pad counterpart of take_key's binding step: same copy, refusal and commit, but on
// pad_buttons. conflict_ marks key slots only, so a refused button is named in the status text
// alone.
void SettingsMenu::take_pad_button(const std::string& button) {
    const auto [action, slot] = *waiting_;
    KeyBindings buttons = store_->get().pad_buttons;
    const std::optional<KeyUse> refused = bind_key(buttons, action, slot, button);
    if (refused) {
        set_text(status, "\"" + pad_button_label(button) + "\" is already bound to " +
                             key_action_label(refused->action) + ": choose another button");
        return;  // still waiting for a button for this slot
    }
    waiting_.reset();
    conflict_.reset();
    change([&](GameSettings& s) { s.pad_buttons = buttons; });
    set_text(status, "");
}

void SettingsMenu::setVolume(Volume which, int steps) {
    const float v = static_cast<float>(std::clamp(steps, 0, kVolumeSteps)) / static_cast<float>(kVolumeSteps);
    change([&](GameSettings& s) { volume_of(s, which) = v; });
}

void SettingsMenu::stepVolume(Volume which, int delta) {
    // A copy, because volume_of needs a non-const GameSettings. A stored 0.75 counts as 8 steps,
    // so one step up stores 0.9 and one down 0.7.
    GameSettings s = store_->get();
    setVolume(which, volume_steps(volume_of(s, which)) + delta);
}

void SettingsMenu::toggleFullscreen() {
    change([](GameSettings& s) { s.fullscreen = !s.fullscreen; });
}

void SettingsMenu::stepWindowSize(int delta) {
    const GameSettings& now = store_->get();
    // Never a size past the display's usable area: the window could not be seen whole.
    const auto* display = engine().services().find<DisplayArea>();
    const std::vector<std::array<int, 2>> offered = window_size_choices_within(
        display != nullptr ? display->usable_width : 0, display != nullptr ? display->usable_height : 0);
    const std::array<int, 2> next = step_choice(
        offered, std::array<int, 2>{now.window_width, now.window_height}, delta,
        [](const std::array<int, 2>& a, const std::array<int, 2>& b) { return a[0] * a[1] < b[0] * b[1]; });
    change([&](GameSettings& s) {
        s.window_width = next[0];
        s.window_height = next[1];
    });
}

void SettingsMenu::toggleVsync() {
    change([](GameSettings& s) { s.vsync = !s.vsync; });
}

void SettingsMenu::stepFrameCap(int delta) {
    // "None" (0) is the last choice: more than any cap.
    auto rank = [](int cap) { return cap == 0 ? 1 << 30 : cap; };
    // rank matters when the stored cap is not in the list. With choices 30, 60, 0 and a stored 75,
    // two entries rank lower, so up gives None and down gives 60; comparing plain numbers would
    // count 0 as well, and up would wrap to 30.
    const int next = step_choice(frame_cap_choices(), store_->get().frame_cap, delta,
                                 [&](int a, int b) { return rank(a) < rank(b); });
    change([&](GameSettings& s) { s.frame_cap = next; });
}

void SettingsMenu::toggleQuality() {
    change([](GameSettings& s) {
        // Auto, then low, then high, and round again.
        s.quality = s.quality == QualityChoice::kAuto
                        ? QualityChoice::kLow
                        : (s.quality == QualityChoice::kLow ? QualityChoice::kHigh : QualityChoice::kAuto);
    });
}

void SettingsMenu::stepControlScheme(int delta) {
    PreferenceStore& prefs = engine().prefs();
    // The stored number is clamped before stepping, so 7 counts as 2. The ring then takes 2 up to
    // 0 and 0 down to 2.
    const int now = std::clamp(progress::steer_control(prefs), 0, 2);
    const int next = ((now + delta) % 3 + 3) % 3;
    // The callback has to store the scheme itself: this branch writes nothing, and refresh reads
    // the scheme back from the preferences.
    if (onControlScheme) {
        onControlScheme(next);  // the level's own choice of scheme, with its click
    } else {
        click();
        prefs.set_int(progress::kSteerControl, next);
    }
    refresh();
}

void SettingsMenu::stepDeadZone(int delta) {
    const float now = store_->get().dead_zone;
    // Working in whole steps pulls an uneven value onto the grid: 0.12 is 2.4 steps, rounds to 2,
    // and one step up gives 0.15. The clamp then holds it between 0 and kMaxDeadZone.
    const int steps = static_cast<int>(std::lround(now / kDeadZoneStep)) + delta;
    const float next = std::clamp(static_cast<float>(steps) * kDeadZoneStep, 0.0F, kMaxDeadZone);
    change([&](GameSettings& s) { s.dead_zone = next; });
}

void SettingsMenu::toggleVibration() {
    change([](GameSettings& s) { s.vibration = !s.vibration; });
}

void SettingsMenu::startRebind(KeyAction action, std::size_t slot) {
    click();
    // A slot index past the end is cut to the last one, so the array lookups in take_key stay in
    // range. A wait already running is replaced.
    waiting_ = std::make_pair(action, std::min(slot, kKeysPerAction - 1));
    waiting_pad_ = false;
    conflict_.reset();
    set_text(status,
             std::string("Press a key for ") + key_action_label(action) + " (Escape cancels, Delete clears)");
    refresh();
}

void SettingsMenu::startPadRebind(KeyAction action) {
    click();
    waiting_ = std::make_pair(action, std::size_t{0});
    waiting_pad_ = true;
    conflict_.reset();
    set_text(status, std::string("Press a gamepad button for ") + key_action_label(action) +
                         " (Escape cancels, Delete clears)");
    refresh();
}

void SettingsMenu::clearKeys(KeyAction action) {
    // Refused as a whole, so the back action keeps its gamepad buttons too, and a slot that is
    // waiting goes on waiting.
    if (action == KeyAction::kBack) {
        click();
        set_text(status, "The back key needs a key");
        return;
    }
    waiting_.reset();
    conflict_.reset();
    set_text(status, "");
    // The row's keys and its gamepad buttons.
    change([&](GameSettings& s) {
        s.keys[static_cast<std::size_t>(action)] = KeySlots{};
        s.pad_buttons[static_cast<std::size_t>(action)] = KeySlots{};
    });
}

void SettingsMenu::resetKeys() {
    waiting_.reset();
    conflict_.reset();
    set_text(status, "Keys and gamepad buttons reset to their defaults");
    change([](GameSettings& s) {
        s.keys = default_key_bindings();
        s.pad_buttons = default_pad_bindings();
    });
}

void SettingsMenu::showPage(int page) {
    click();
    waiting_.reset();
    conflict_.reset();
    set_text(status, "");
    set_active(generalPage, page == 0);
    set_active(keysPage, page == 1);
}

void SettingsMenu::open() {
    click();
    // Ends a leftover wait, so the first key pressed in the opened overlay is not taken as a
    // binding.
    waiting_.reset();
    conflict_.reset();
    set_text(status, "");
    set_active(overlay, true);
    refresh();
}

void SettingsMenu::leave() {
    click();
    waiting_.reset();
    conflict_.reset();
    // The overlay is only hidden, so open can show it again; without one, another screen is loaded
    // in place of this one.
    if (overlay.get() != nullptr) {
        set_active(overlay, false);
        return;
    }
    engine().screens().load(backScreen);
}

void SettingsMenu::refresh() {
    const GameSettings& s = store_->get();
    set_colour(tabs[0], is_shown(keysPage) ? kSlot : kWaiting);
    set_colour(tabs[1], is_shown(keysPage) ? kWaiting : kSlot);
    const std::array<float, kVolumeCount> volumes{s.master_volume, s.music_volume, s.effects_volume};
    for (std::size_t v = 0; v < kVolumeCount; ++v) {
        const int lit = volume_steps(volumes[v]);
        for (int i = 0; i < kVolumeSteps; ++i) {
            set_colour(volumeBars[v][static_cast<std::size_t>(i)], i < lit ? kLit : kDim);
        }
    }
    // The order must match that of SettingsMenu::Shown, because values[i] is filled by position.
    // The dead zone borrows volume_text, so 0.15 reads "15%".
    const std::array<std::string, kShownRows> shown{
        volume_text(s.master_volume),
        volume_text(s.music_volume),
        volume_text(s.effects_volume),
        s.fullscreen ? "Fullscreen" : "Windowed",
        size_text(s.window_width, s.window_height),
        s.vsync ? "On" : "Off",
        frame_cap_text(s.frame_cap),
        quality_text(s.quality),
        control_scheme_name(progress::steer_control(engine().prefs())),
        volume_text(s.dead_zone),
        s.vibration ? "On" : "Off",
    };
    for (std::size_t i = 0; i < kShownRows; ++i) {
        set_text(values[i], shown[i]);
    }
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
        for (std::size_t k = 0; k < kKeysPerAction; ++k) {
            const auto action = static_cast<KeyAction>(a);
            const bool is_waiting = waiting_ && waiting_->first == action && waiting_->second == k;
            const bool is_conflict = conflict_ && conflict_->action == action && conflict_->slot == k;
            const std::string& key = s.keys[a][k];
            set_text(keySlotTexts[a][k], is_waiting ? "Press a key..." : (key.empty() ? "-" : key));
            set_colour(keySlotFaces[a][k], is_conflict ? kRefused : (is_waiting ? kWaiting : kSlot));
        }
        const bool pad_waiting = waiting_ && waiting_pad_ && waiting_->first == static_cast<KeyAction>(a);
        std::string pad;
        // Empty slots are skipped, so the separator appears only between real labels: "a" and
        // "leftshoulder" read "A, LB", and no buttons at all read "-".
        for (const std::string& button : s.pad_buttons[a]) {
            if (!button.empty()) {
                pad += (pad.empty() ? "" : ", ") + pad_button_label(button);
            }
        }
        set_text(padSlotTexts[a], pad_waiting ? "Press..." : (pad.empty() ? "-" : pad));
        set_colour(padSlotFaces[a], pad_waiting ? kWaiting : kSlot);
    }
}

}  // namespace convoy
