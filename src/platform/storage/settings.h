#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/quality_choice.h"

namespace convoy {

// The actions a key or a gamepad button can be bound to: every driving action and the back
// key. Each action's names and default bindings are one row of a table (settings.cpp).
enum class KeyAction {
    kThrottle,
    kBrake,
    kSteerLeft,
    kSteerRight,
    kHandbrake,
    kHorn,
    kLookBack,
    kView,
    kBack,
    kRecover
};
inline constexpr std::size_t kKeyActionCount = 10;
// Keys per action: a main key and a second one.
inline constexpr std::size_t kKeysPerAction = 2;

// The action's name in settings.json ("throttle") and its label on the settings screen.
[[nodiscard]] const char* key_action_name(KeyAction action);
[[nodiscard]] const char* key_action_label(KeyAction action);
[[nodiscard]] std::array<KeyAction, kKeyActionCount> all_key_actions();

// Keys by their names as the window front end names them (SDL's scancode names: "W", "Up",
// "Space", "Escape", "Left Shift"); an empty name is an unbound slot.
using KeySlots = std::array<std::string, kKeysPerAction>;
using KeyBindings = std::array<KeySlots, kKeyActionCount>;

// The defaults: W/Up, S/Down, A/Left, D/Right, Space, H, C, V, Escape, R.
[[nodiscard]] KeyBindings default_key_bindings();

// Gamepad buttons bound to the actions, by SDL's names for a game controller's buttons
// ("a", "b", "x", "y", "back", "start", "leftshoulder", "dpup"), in the same slots as keys
// (the triggers and the left stick drive as well, unbound). Defaults: A handbrake, X horn,
// the left shoulder look back, the right shoulder view, Back and B the back key, Y recover.
[[nodiscard]] KeyBindings default_pad_bindings();
// Every name a gamepad button binding may hold.
[[nodiscard]] const std::vector<std::string>& pad_button_names();

// Everything the settings screen sets, as kept in settings.json. Every value has a default
// that a first run uses; the control scheme is not here, it is the stored progress's
// "steercontrol".
struct GameSettings {
    // Volumes, 0 silent to 1 full. The game's own mute (the master audio volume that the
    // sound service sets to 0 on pause, win and fail) applies on top of them.
    float master_volume = 1.0F;
    float music_volume = 0.8F;
    float effects_volume = 1.0F;

    bool fullscreen = false;
    // The window's size in window pixels when not fullscreen, and its place on the desktop
    // (absent: the desktop centres it).
    int window_width = 1280;
    int window_height = 720;
    std::optional<int> window_x;
    std::optional<int> window_y;
    bool vsync = true;
    // Frames per second at most; 0 for no cap.
    int frame_cap = 60;
    // The renderer's quality; `--quality` overrides it for a run.
    QualityChoice quality = QualityChoice::kAuto;

    KeyBindings keys = default_key_bindings();
    KeyBindings pad_buttons = default_pad_bindings();

    // Stick travel (fraction of full) below which a gamepad's stick counts as centred.
    float dead_zone = 0.15F;
    bool vibration = true;

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

// Ranges and choices of the settings.
inline constexpr int kMinWindowSide = 320;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr float kMaxDeadZone = 0.5F;
// The frame caps the settings screen offers (0: none); a file may hold any of 0 or 20..1000.
[[nodiscard]] const std::vector<int>& frame_cap_choices();
// The window sizes the settings screen offers, width and height.
[[nodiscard]] const std::vector<std::array<int, 2>>& window_size_choices();
// Of those, the ones that fit in `usable_width` x `usable_height` (a display's usable area);
// the usable size itself (at least kMinWindowSide each way) when none does. A size of 0 or
// less knows no display: all of them.
[[nodiscard]] std::vector<std::array<int, 2>> window_size_choices_within(int usable_width, int usable_height);

// The outcome of reading settings.json: the settings (defaults where the file says nothing
// or something unusable) and one message per unusable value ("audio.music: 3 is not a
// number from 0 to 1"). A file whose problems are not empty is damaged.
struct SettingsLoad {
    GameSettings settings;
    std::vector<std::string> problems;
};
[[nodiscard]] SettingsLoad parse_settings(const std::string& text);
// settings.json's text for `settings` (a JSON object, indented, ending in a newline).
[[nodiscard]] std::string settings_json(const GameSettings& settings);

// Where `key` is bound already, if anywhere: the action and the slot.
struct KeyUse {
    KeyAction action = KeyAction::kThrottle;
    std::size_t slot = 0;
};
[[nodiscard]] std::optional<KeyUse> find_key(const KeyBindings& keys, const std::string& key);

// Binds `key` to slot `slot` of `action`. A key bound anywhere else already is refused:
// nothing changes and the other use is returned. Binding a slot to the key it holds is
// no change and no refusal.
[[nodiscard]] std::optional<KeyUse> bind_key(KeyBindings& keys, KeyAction action, std::size_t slot,
                                             const std::string& key);

}  // namespace convoy
