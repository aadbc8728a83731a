/*
 * Builds the settings panel as a tree of labelled buttons and texts and wires it to one
 * SettingsMenu in both directions. Control flows from a button's callback into a menu method; for
 * display, the menu is handed the texts, images and pages it needs, stored in its arrays by enum
 * value or index. Small row builders (volume, choice, toggle) share the same column positions and
 * make a row act as a single stop for keyboard and pad focus. The general page is made of these
 * rows, while the keys page lays out its own grid. Both pages are built up front, and the tabs
 * switch between them.
 */
#include "layouts/settings_layout.h"

#include <array>
#include <functional>
#include <string>

#include "game/driving/sound_manager.h"
#include "game/menus/settings_menu.h"
#include "layouts/layout_kit.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

using layout::make;
using layout::Place;
using Shown = SettingsMenu::Shown;
using Volume = SettingsMenu::Volume;

constexpr float kRowTop = -205.0F;
// Exceeds kRowHeight by 7 units, which is the gap left between neighbouring rows.
constexpr float kRowStep = 47.0F;
constexpr float kRowHeight = 40.0F;
constexpr float kFont = 24.0F;

Place at(float x, float y, float w, float h = kRowHeight, float font = kFont) {
    return layout::centred(x, y, w, h, font);
}

// Row 0 lies at -205 and row 4 at -205 + 4 * 47 = -17; y grows downwards.
float row_y(int row) {
    return kRowTop + kRowStep * static_cast<float>(row);
}

// A button child of `parent` that calls `op` of the menu; returns the button's object.
SceneObject& button(Engine& e, SceneObject& parent, const std::string& name, const Place& where,
                    const std::string& label, SettingsMenu& menu, std::function<void(SettingsMenu&)> op) {
    SceneObject& object = make(e, &parent, name, where, label);
    // The callback holds a Ref and looks the menu up at each press, so a press after the menu is
    // gone does nothing.
    Ref<SettingsMenu> ref(&menu);
    object.add_component<UiButton>().bind_pressed([ref, op = std::move(op)] {
        if (SettingsMenu* m = ref.get()) {
            op(*m);
        }
    });
    return object;
}

// The column is 320 wide and aligned left, so that captions of different lengths start at the same
// edge.
void label(Engine& e, SceneObject& page, const std::string& name, float y, const std::string& text) {
    make(e, &page, name + "Label", at(-400.0F, y, 320.0F), text).get_component<UiRect>()->text_align = 0.0F;
}

// Creates the text with a blank; the caller must store the returned Ref in the menu's values, or
// nothing connects the menu to it.
Ref<UiText> value_text(Engine& e, SceneObject& page, const std::string& name, float x, float y, float w) {
    return make(e, &page, name + "Value", at(x, y, w), " ").get_component<UiText>();
}

// A row's "<" (or "-") takes the keyboard and pad focus for the whole row, up to its ">",
// and left and right step the row's value.
void focus_as_one_row(SceneObject& first, SceneObject& last, std::function<void(int)> step) {
    // Both objects must already carry a UiButton, as those returned by button() do, because the
    // components are dereferenced unchecked.
    UiButton& lead = *first.get_component<UiButton>();
    lead.focus_span = &last;
    lead.on_step = std::move(step);
    // Without this the row would be two focus stops, and its end button would compete with the
    // lead's left and right stepping.
    last.get_component<UiButton>()->focusable = false;
}

// Lays out minus, the bar of segments, plus and the value text from left to right. Stepping goes
// through stepVolume with -1 or 1, while a segment sets its level directly through setVolume.
void volume_row(Engine& e, SceneObject& page, SettingsMenu& menu, int row, Volume which,
                const std::string& name, const std::string& text) {
    const float y = row_y(row);
    const auto v = static_cast<std::size_t>(which);
    label(e, page, name, y, text);
    SceneObject& down = button(e, page, name + "Down", at(-150.0F, y, 50.0F), "-", menu,
                               [which](SettingsMenu& m) { m.stepVolume(which, -1); });
    // Segment i is named and valued i + 1, so the first sets volume 1 and no segment sets 0.
    // Positions run from -75 in steps of 50; with ten segments the last is at 375, short of the
    // plus button at 430. The width of 46 leaves a gap of 4 between them.
    for (int i = 0; i < SettingsMenu::kVolumeSteps; ++i) {
        const std::string segment = name + std::to_string(i + 1);
        SceneObject& bar = button(e, page, segment, at(-75.0F + 50.0F * static_cast<float>(i), y, 46.0F), "",
                                  menu, [which, i](SettingsMenu& m) { m.setVolume(which, i + 1); });
        menu.volumeBars[v][static_cast<std::size_t>(i)] = &bar.add_component<UiImage>("");
        // Focus skips the segments, since the minus button already stands for the whole row.
        bar.get_component<UiButton>()->focusable = false;
    }
    SceneObject& up = button(e, page, name + "Up", at(430.0F, y, 50.0F), "+", menu,
                             [which](SettingsMenu& m) { m.stepVolume(which, 1); });
    Ref<SettingsMenu> ref(&menu);
    focus_as_one_row(down, up, [ref, which](int delta) {
        if (SettingsMenu* m = ref.get()) {
            m->stepVolume(which, delta);
        }
    });
    // The values array is indexed by Volume here and by Shown in the other rows, so the two enums
    // must not share a number, or one row's text would replace another's.
    menu.values[static_cast<std::size_t>(which)] = value_text(e, page, name, 525.0F, y, 110.0F);
}

// A row whose value is stepped with "<" and ">" (or "-" and "+").
void choice_row(Engine& e, SceneObject& page, SettingsMenu& menu, int row, Shown shown,
                const std::string& name, const std::string& text, const std::array<const char*, 4>& names,
                void (SettingsMenu::*step)(int)) {
    // `names` holds two object name suffixes followed by two button faces: with kPlusMinus,
    // "DeadZone" gives "DeadZoneDown" showing "-" and "DeadZoneUp" showing "+". `step` is a member
    // function pointer that receives -1 or 1, from the buttons as well as from the focused row.
    const float y = row_y(row);
    label(e, page, name, y, text);
    SceneObject& prev = button(e, page, name + names[0], at(-150.0F, y, 50.0F), names[2], menu,
                               [step](SettingsMenu& m) { (m.*step)(-1); });
    menu.values[static_cast<std::size_t>(shown)] = value_text(e, page, name, 50.0F, y, 300.0F);
    SceneObject& next = button(e, page, name + names[1], at(250.0F, y, 50.0F), names[3], menu,
                               [step](SettingsMenu& m) { (m.*step)(1); });
    Ref<SettingsMenu> ref(&menu);
    focus_as_one_row(prev, next, [ref, step](int delta) {
        if (SettingsMenu* m = ref.get()) {
            (m->*step)(delta);
        }
    });
}

// A row whose value is one button that switches it.
void toggle_row(Engine& e, SceneObject& page, SettingsMenu& menu, int row, Shown shown,
                const std::string& name, const std::string& text, void (SettingsMenu::*toggle)()) {
    const float y = row_y(row);
    label(e, page, name, y, text);
    SceneObject& b =
        button(e, page, name, at(50.0F, y, 300.0F), " ", menu, [toggle](SettingsMenu& m) { (m.*toggle)(); });
    // The button's own text doubles as the value display, so this kind of row has no separate
    // "Value" object.
    menu.values[static_cast<std::size_t>(shown)] = b.get_component<UiText>();
    // Left and right switch it too, as they step the other rows.
    Ref<SettingsMenu> ref(&menu);
    // The direction is ignored: with a toggle, a step either way has the same effect.
    b.get_component<UiButton>()->on_step = [ref, toggle](int) {
        if (SettingsMenu* m = ref.get()) {
            (m->*toggle)();
        }
    };
}

// The row number alone decides the position, so each must be used once. Row 10 lies at 265; a row
// 11 would land at 312, on top of the status text and the Back button at 315.
void build_general_page(Engine& e, SceneObject& page, SettingsMenu& menu) {
    constexpr std::array<const char*, 4> kArrows{"Prev", "Next", "<", ">"};
    constexpr std::array<const char*, 4> kPlusMinus{"Down", "Up", "-", "+"};
    volume_row(e, page, menu, 0, Volume::kMaster, "MasterVolume", "Master volume");
    // The lookup is by name and its result is used unchecked, so it has to follow the volume_row
    // call that creates "MasterVolumeDown".
    page.find_child("MasterVolumeDown")->get_component<UiButton>()->forward = true;
    volume_row(e, page, menu, 1, Volume::kMusic, "MusicVolume", "Music");
    volume_row(e, page, menu, 2, Volume::kEffects, "EffectsVolume", "Effects");
    toggle_row(e, page, menu, 3, Shown::kDisplay, "Fullscreen", "Display (F11)",
               &SettingsMenu::toggleFullscreen);
    choice_row(e, page, menu, 4, Shown::kWindowSize, "WindowSize", "Window size", kArrows,
               &SettingsMenu::stepWindowSize);
    toggle_row(e, page, menu, 5, Shown::kVsync, "Vsync", "Vsync", &SettingsMenu::toggleVsync);
    choice_row(e, page, menu, 6, Shown::kFrameCap, "FrameCap", "Frame cap", kArrows,
               &SettingsMenu::stepFrameCap);
    toggle_row(e, page, menu, 7, Shown::kQuality, "Quality", "Graphics quality",
               &SettingsMenu::toggleQuality);
    choice_row(e, page, menu, 8, Shown::kControlScheme, "ControlScheme", "Control scheme", kArrows,
               &SettingsMenu::stepControlScheme);
    choice_row(e, page, menu, 9, Shown::kDeadZone, "DeadZone", "Gamepad dead zone", kPlusMinus,
               &SettingsMenu::stepDeadZone);
    toggle_row(e, page, menu, 10, Shown::kVibration, "Vibration", "Gamepad vibration",
               &SettingsMenu::toggleVibration);
}

void build_keys_page(Engine& e, SceneObject& page, SettingsMenu& menu) {
    make(e, &page, "KeysHeading", at(0.0F, -222.0F, 700.0F, 30.0F, 22.0F),
         "Press a slot, then the key (or the gamepad button) to bind to it");
    for (const KeyAction action : all_key_actions()) {
        // The action's enum value serves as both grid row and index into the menu's slot arrays,
        // so it must stay within their size.
        const auto a = static_cast<std::size_t>(action);
        // Index 9 lies at -180 + 9 * 44 = 216; an index 10 would reach 260 and cover the reset
        // button at 262.
        const float y = -180.0F + 44.0F * static_cast<float>(a);
        const std::string name = key_action_name(action);
        label(e, page, "Key_" + name, y, key_action_label(action));
        // Slots are 240 apart and 220 wide: slot 0 is at -70 and slot 1 at 170, with the pad
        // column following at 385. A third slot would fall at 410 and overlap that column.
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot) {
            const std::string slot_name = "Key_" + name + "_" + std::to_string(slot);
            // `action` and `slot` are captured by value because the press comes long after the
            // loop has ended.
            SceneObject& face =
                button(e, page, slot_name, at(-70.0F + 240.0F * static_cast<float>(slot), y, 220.0F, 40.0F),
                       " ", menu, [action, slot](SettingsMenu& m) { m.startRebind(action, slot); });
            menu.keySlotFaces[a][slot] = &face.add_component<UiImage>("");
            menu.keySlotTexts[a][slot] = face.get_component<UiText>();
        }
        SceneObject& pad = button(e, page, "Pad_" + name, at(385.0F, y, 150.0F, 40.0F), " ", menu,
                                  [action](SettingsMenu& m) { m.startPadRebind(action); });
        menu.padSlotFaces[a] = &pad.add_component<UiImage>("");
        menu.padSlotTexts[a] = pad.get_component<UiText>();
        button(e, page, "Clear_" + name, at(540.0F, y, 120.0F, 40.0F), "Clear", menu,
               [action](SettingsMenu& m) { m.clearKeys(action); });
    }
    button(e, page, "ResetKeys", at(0.0F, 262.0F, 340.0F, 40.0F), "Reset to defaults", menu,
           [](SettingsMenu& m) { m.resetKeys(); });
}

}  // namespace

// Fills in the menu's tabs, pages, status and row references, but not its sound or backScreen,
// which remain the caller's to set.
void build_settings_panel(Engine& e, SettingsMenu& menu, SceneObject& panel) {
    layout::panel(panel, at(0.0F, 0.0F, 1240.0F, 700.0F));
    // At the top left: the banner's place at the top centre stays free (layout::kBannerSlot).
    make(e, &panel, "SettingsTitle", at(-470.0F, -318.0F, 260.0F, 50.0F, 40.0F), "Settings")
        .get_component<UiRect>()
        ->text_align = 0.0F;
    // The index in tabs matches the number given to showPage, so tab and page order must change
    // together.
    menu.tabs[0] = &button(e, panel, "GeneralTab", at(-110.0F, -265.0F, 200.0F, 44.0F), "General", menu,
                           [](SettingsMenu& m) { m.showPage(0); })
                        .add_component<UiImage>("");
    menu.tabs[1] =
        &button(e, panel, "KeysTab", at(110.0F, -265.0F, 200.0F, 44.0F), "Keys", menu, [](SettingsMenu& m) {
             m.showPage(1);
         }).add_component<UiImage>("");
    SceneObject& general = panel.create_child("GeneralPage");
    build_general_page(e, general, menu);
    // Starts hidden so that the general page is the one seen first; its objects are nevertheless
    // built and wired now.
    SceneObject& keys = layout::hidden(panel.create_child("KeysPage"));
    build_keys_page(e, keys, menu);
    menu.generalPage = &general;
    menu.keysPage = &keys;
    menu.status = make(e, &panel, "SettingsStatus", at(-90.0F, 315.0F, 900.0F, 40.0F, 22.0F), " ")
                      .get_component<UiText>();
    button(e, panel, "SettingsBack", at(520.0F, 315.0F, 160.0F, 44.0F), "Back", menu,
           [](SettingsMenu& m) { m.leave(); });
}

// The menu lives on its own object beside the panel, not beneath it. Its sound and backScreen are
// set before the panel's buttons exist.
void build_settings_screen(Engine& e) {
    SoundManager& sound = layout::sound_manager(e);
    auto& menu = e.create_object("SettingsMenu").add_component<SettingsMenu>();
    menu.sound = &sound;
    menu.backScreen = 1;
    build_settings_panel(e, menu, e.create_object("SettingsPanel"));
}

}  // namespace convoy
