#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/ref.h"
#include "platform/engine/component.h"
#include "platform/storage/settings.h"

namespace convoy {

class SceneObject;
class SettingsStore;
class SoundManager;
class UiImage;
class UiText;

// The settings screen: volumes, the window, pacing and graphics, the control scheme, key
// bindings and the gamepad. It changes the engine's SettingsStore (and the stored
// "steercontrol" for the control scheme), so every change applies at once and is kept.
// The same panel is the settings screen of the screen list and an overlay over the level
// screen's pause dialog; Escape (the back key) or its Back button leaves it.
//
// Key bindings: pressing a key slot waits for the next key; that key is bound there unless
// it is bound elsewhere already, which is refused and shown (the other binding is named
// and marked). While it waits, Escape cancels and Delete or Backspace clears the slot.
// Gamepad buttons are bound the same way, one slot per action (the settings' "pad"): a pad
// slot waits for the next pad button. While either waits, it claims the keys and the pad
// (Input::claim_keys), so that they bind instead of moving the focus. A row's Clear empties
// its keys and its gamepad buttons.
class SettingsMenu final : public Component {
public:
    enum class Volume { kMaster, kMusic, kEffects };
    static constexpr std::size_t kVolumeCount = 3;
    static constexpr int kVolumeSteps = 10;  // a bar of ten segments, 10% each

    // Values shown on the screen, one text each.
    enum class Shown {
        kMaster,
        kMusic,
        kEffects,
        kDisplay,
        kWindowSize,
        kVsync,
        kFrameCap,
        kQuality,
        kControlScheme,
        kDeadZone,
        kVibration,
    };
    static constexpr std::size_t kShownCount = 11;

    Ref<SoundManager> sound;
    std::array<Ref<UiText>, kShownCount> values;
    // The segments of each volume bar, lit up to the volume.
    std::array<std::array<Ref<UiImage>, kVolumeSteps>, kVolumeCount> volumeBars;
    // Each key slot's button face and label.
    std::array<std::array<Ref<UiImage>, kKeysPerAction>, kKeyActionCount> keySlotFaces;
    std::array<std::array<Ref<UiText>, kKeysPerAction>, kKeyActionCount> keySlotTexts;
    // Each action's gamepad slot: its face and label (the buttons bound, by their labels).
    std::array<Ref<UiImage>, kKeyActionCount> padSlotFaces;
    std::array<Ref<UiText>, kKeyActionCount> padSlotTexts;
    Ref<UiText> status;
    // The two pages, one shown at a time, and their tabs (the shown page's lit).
    Ref<SceneObject> generalPage;
    Ref<SceneObject> keysPage;
    std::array<Ref<UiImage>, 2> tabs;
    // Leaving: with `overlay` set, it is hidden (the screen under it goes on); otherwise the
    // screen `backScreen` is loaded.
    Ref<SceneObject> overlay;
    int backScreen = 1;
    // Called after the control scheme changed (the level screen shows the scheme's panel).
    std::function<void(int)> onControlScheme;

    void awake() override;
    void update() override;

    void setVolume(Volume which, int steps);
    void stepVolume(Volume which, int delta);
    void toggleFullscreen();
    void stepWindowSize(int delta);
    void toggleVsync();
    void stepFrameCap(int delta);
    void toggleQuality();
    void stepControlScheme(int delta);
    void stepDeadZone(int delta);
    void toggleVibration();
    void startRebind(KeyAction action, std::size_t slot);
    // Waits for a gamepad button for the first pad slot of `action`.
    void startPadRebind(KeyAction action);
    void clearKeys(KeyAction action);
    void resetKeys();
    void showPage(int page);
    void leave();
    void open();

    // The slot waiting for a key, if one is.
    [[nodiscard]] std::optional<std::pair<KeyAction, std::size_t>> waiting() const { return waiting_; }
    // True while the slot waiting is a gamepad slot.
    [[nodiscard]] bool waitingForPad() const { return waiting_ && waiting_pad_; }

private:
    void click();
    void change(const std::function<void(GameSettings&)>& edit);
    void take_key(const std::string& key);
    void take_pad_button(const std::string& button);
    void refresh();
    SettingsStore* store_ = nullptr;
    std::optional<std::pair<KeyAction, std::size_t>> waiting_;
    bool waiting_pad_ = false;
    // The binding a refused key is bound to, marked until the next key press.
    std::optional<KeyUse> conflict_;
};

// How the settings screen shows a volume (0..1): "80%".
[[nodiscard]] std::string volume_text(float volume);
// How it shows a frame cap: "60 fps", or "None" for 0.
[[nodiscard]] std::string frame_cap_text(int cap);
// How it shows a graphics quality: "Auto", "Low" or "High".
[[nodiscard]] const char* quality_text(QualityChoice choice);
// How the settings screen names a gamepad button bound by its SDL name: "A", "LB", "D-pad up".
[[nodiscard]] std::string pad_button_label(const std::string& name);
// The control scheme's name: "Buttons", "Wheel", "Tilt" for 0, 1, 2.
[[nodiscard]] const char* control_scheme_name(int scheme);

}  // namespace convoy
