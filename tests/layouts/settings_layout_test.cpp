// The settings panel with the shipped screens: as screen 7 from the main menu, and over the
// level's pause dialog; its buttons change the run's settings and its key slots bind keys.
#include "layouts/settings_layout.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "game/level/stored_progress.h"
#include "game/menus/settings_menu.h"
#include "layouts/game_screens.h"
#include "platform/engine/display_area.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_text.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Screen numbers as load_screen_now() and screens().current() use them; the settings' own number
// comes from kSettingsScreen.
constexpr int kMainMenu = 1;
constexpr int kLevelScreen = 5;

// Adds a store only when the services hold none, so the test reads the same one the settings
// screen writes to. The services own it: the reference is good only while the test's engine lives.
SettingsStore& settings_of(TestEngine& t) {
    if (SettingsStore* s = t->services().find<SettingsStore>()) {
        return *s;
    }
    return t->services().set(std::make_unique<SettingsStore>());
}

// A missing object and an object without UiText both give the marker text, so a comparison fails
// with something readable instead of following a null pointer.
std::string text_of(TestEngine& t, const std::string& name) {
    SceneObject* o = t->find(name);
    UiText* text = o != nullptr ? o->get_component<UiText>() : nullptr;
    return text != nullptr ? text->text : "<none>";
}

// Everything is queued before the single step, so the named keys and the back key arrive in one
// frame. `back` adds the engine's back key beside the named one, as a real press of Escape does,
// which shows whether a waiting slot takes both.
void keys_down(TestEngine& t, std::initializer_list<const char*> keys, bool back = false) {
    for (const char* k : keys) {
        t->input().queue_named_key(k);
    }
    if (back) {
        t->input().queue_key_down(Key::kBack);
    }
    t.step_frames(1);
}

// One store runs through the whole test, so the later loops start from what the table left behind:
// quality Low and a frame cap of 30.
TEST(SettingsScreen, ReachedFromTheMainMenuItsButtonsChangeTheSettingsAndBackReturns) {
    TestEngine t;
    testing::install_shipped_game(t);
    SettingsStore& store = settings_of(t);
    ASSERT_TRUE(t->load_screen_now(kMainMenu));
    t.step_frames(1);
    ASSERT_TRUE(t.press("openSettings"));
    t.step_frames(1);
    ASSERT_EQ(t->screens().current(), kSettingsScreen);
    t.step_frames(1);

    // `changed` looks at the stored value and `shown_on` names the object whose text must follow
    // it. For switches such as Vsync that object is the button itself.
    struct Case {
        const char* button;
        std::function<bool(const GameSettings&)> changed;
        const char* shown_on;
        const char* shown;
    };
    // Each row is one press away from the store's defaults, so a new default or a new step breaks
    // its row. The floats are compared exactly: a press must give the same float as the literal
    // 0.9F, not a sum that drifted beside it.
    const Case cases[] = {
        {"MasterVolume3", [](const GameSettings& s) { return s.master_volume == 0.3F; }, "MasterVolumeValue",
         "30%"},
        {"MusicVolumeUp", [](const GameSettings& s) { return s.music_volume == 0.9F; }, "MusicVolumeValue",
         "90%"},
        {"EffectsVolumeDown", [](const GameSettings& s) { return s.effects_volume == 0.9F; },
         "EffectsVolumeValue", "90%"},
        {"Fullscreen", [](const GameSettings& s) { return s.fullscreen; }, "Fullscreen", "Fullscreen"},
        {"WindowSizePrev", [](const GameSettings& s) { return s.window_width == 960; }, "WindowSizeValue",
         "960 x 540"},
        {"Vsync", [](const GameSettings& s) { return !s.vsync; }, "Vsync", "Off"},
        {"FrameCapPrev", [](const GameSettings& s) { return s.frame_cap == 30; }, "FrameCapValue", "30 fps"},
        {"Quality", [](const GameSettings& s) { return s.quality == QualityChoice::kLow; }, "Quality", "Low"},
        {"DeadZoneDown", [](const GameSettings& s) { return s.dead_zone == 0.1F; }, "DeadZoneValue", "10%"},
        {"Vibration", [](const GameSettings& s) { return !s.vibration; }, "Vibration", "Off"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.press(c.button)) << c.button;
        // The label is read only after a frame, in which the panel can catch up with the store.
        t.step_frames(1);
        EXPECT_TRUE(c.changed(store.get())) << c.button;
        EXPECT_EQ(text_of(t, c.shown_on), c.shown) << c.button;
    }
    // The table left the quality at Low, so three presses go once round its ring and end on Low
    // again.
    for (const char* shown : {"High", "Auto", "Low"}) {
        ASSERT_TRUE(t.press("Quality"));
        t.step_frames(1);
        EXPECT_EQ(text_of(t, "Quality"), shown);
    }
    // The control scheme lives in the preferences, not in the settings store. One step back from
    // its default of 1 gives 0.
    ASSERT_TRUE(t.press("ControlSchemePrev"));
    EXPECT_EQ(t.prefs().get_int(progress::kSteerControl), 0);
    // "None" is past the largest cap, and the ring goes round.
    for (const char* shown : {"60 fps", "120 fps", "144 fps", "None", "30 fps"}) {
        // Starting from the 30 that FrameCapPrev left, five presses visit each cap once and end
        // where they began.
        ASSERT_TRUE(t.press("FrameCapNext"));
        t.step_frames(1);
        EXPECT_EQ(text_of(t, "FrameCapValue"), shown);
    }
    t.back();
    t.step_frames(1);
    EXPECT_EQ(t->screens().current(), kMainMenu);
}

// Pressed round the whole ring, the window sizes offered never pass the display's usable
// area (the desktop less its panels), whatever it is; with none known, all are offered.
TEST(SettingsScreen, WindowSizesOfferedStopAtTheDisplaysUsableArea) {
    // A usable width of 0 means that the display is not known: no DisplayArea is registered for
    // that case.
    struct Case {
        int usable_width;
        int usable_height;
        std::set<std::string> offered;
    };
    // A size must fit in both directions. With 1920 x 1040 the 1920 x 1080 entry is 40 too high,
    // so the list ends at 1600 x 900; with 1366 x 728 the 1366 x 768 entry goes for the same
    // reason. In 800 x 560 not even 960 x 540 fits, and the usable area itself is the one size
    // offered.
    const Case cases[] = {
        {1920, 1040, {"960 x 540", "1280 x 720", "1366 x 768", "1600 x 900"}},
        {1920, 1080, {"960 x 540", "1280 x 720", "1366 x 768", "1600 x 900", "1920 x 1080"}},
        {1366, 728, {"960 x 540", "1280 x 720"}},
        {800, 560, {"800 x 560"}},
        {0, 0, {"960 x 540", "1280 x 720", "1366 x 768", "1600 x 900", "1920 x 1080", "2560 x 1440"}},
    };
    for (const Case& c : cases) {
        TestEngine t;
        testing::install_shipped_game(t);
        settings_of(t);
        if (c.usable_width > 0) {
            // Registered before the screen loads, so the panel finds the area from its first
            // frame.
            t->services().set(std::make_unique<DisplayArea>(DisplayArea{c.usable_width, c.usable_height}));
        }
        ASSERT_TRUE(t->load_screen_now(kSettingsScreen));
        t.step_frames(1);
        std::set<std::string> shown;
        // Eight presses outnumber the six sizes of the longest list, so the ring is gone round
        // completely, and the set drops the repeats.
        for (int press = 0; press < 8; ++press) {
            ASSERT_TRUE(t.press("WindowSizeNext"));
            t.step_frames(1);
            shown.insert(text_of(t, "WindowSizeValue"));
        }
        EXPECT_EQ(shown, c.offered) << c.usable_width << " x " << c.usable_height;
    }
}

TEST(SettingsScreen, AKeySlotTakesTheNextKeyRefusesOneBoundElsewhereAndEscapeOnlyCancels) {
    TestEngine t;
    testing::install_shipped_game(t);
    SettingsStore& store = settings_of(t);
    ASSERT_TRUE(t->load_screen_now(kSettingsScreen));
    t.step_frames(1);
    ASSERT_TRUE(t.press("KeysTab"));
    ASSERT_TRUE(t.press("Key_horn_1"));
    t.step_frames(1);
    EXPECT_EQ(text_of(t, "Key_horn_1"), "Press a key...");
    // The key goes into the slot that was pressed, the second, and leaves H in the first.
    keys_down(t, {"J"});
    EXPECT_EQ(store.get().keys[static_cast<std::size_t>(KeyAction::kHorn)], (KeySlots{"H", "J"}));

    ASSERT_TRUE(t.press("Key_horn_0"));
    keys_down(t, {"Left"});  // the second key of steer left
    EXPECT_EQ(text_of(t, "SettingsStatus"), "\"Left\" is already bound to Steer left: choose another key");
    EXPECT_EQ(store.get().keys[static_cast<std::size_t>(KeyAction::kHorn)], (KeySlots{"H", "J"}));
    // A refused key leaves the slot waiting, so the Escape below still has something to cancel.
    ASSERT_TRUE(t->find_component<SettingsMenu>()->waiting().has_value()) << "a refusal ends the wait";
    keys_down(t, {"Escape"}, true);  // Escape is the back key too: it only cancels here
    // The wait has to use up the back key of that same frame; otherwise the press would also leave
    // the settings screen.
    EXPECT_EQ(t->screens().current(), kSettingsScreen);
    EXPECT_FALSE(t->find_component<SettingsMenu>()->waiting().has_value());

    ASSERT_TRUE(t.press("Key_horn_1"));
    // While a slot waits, Delete empties it instead of being bound to it.
    keys_down(t, {"Delete"});
    EXPECT_EQ(store.get().keys[static_cast<std::size_t>(KeyAction::kHorn)], (KeySlots{"H", ""}));
    // The back key keeps a key: its last one can be neither cleared nor deleted.
    ASSERT_TRUE(t.press("Clear_back"));
    ASSERT_TRUE(t.press("Key_back_0"));
    keys_down(t, {"Backspace"});
    EXPECT_EQ(store.get().keys[static_cast<std::size_t>(KeyAction::kBack)], (KeySlots{"Escape", ""}));
    // Cancels a wait that may still be open, so the buttons below are pressed with no slot
    // listening for a key.
    keys_down(t, {"Escape"}, true);

    // Throttle, unlike back, may lose both its keys. ResetKeys then has to restore the whole
    // table, which is why all the bindings are compared and not this action's alone.
    ASSERT_TRUE(t.press("Clear_throttle"));
    EXPECT_EQ(store.get().keys[static_cast<std::size_t>(KeyAction::kThrottle)], (KeySlots{"", ""}));
    ASSERT_TRUE(t.press("ResetKeys"));
    EXPECT_EQ(store.get().keys, default_key_bindings());
}

// Back undoes one layer at a time: the first press removes the settings panel, the second closes
// the pause dialog and lets time run again.
TEST(SettingsScreen, OverThePauseDialogBackClosesItAloneAndTheSchemeSwitchesTheLevelsControls) {
    TestEngine t;
    testing::install_shipped_game(t);
    ASSERT_TRUE(t->load_screen_now(kLevelScreen));
    t.step_frames(2);
    auto* gc = t->find_component<GameController>();
    ASSERT_NE(gc, nullptr);
    gc->pauseButtonPress();
    t.step_frames(1);
    ASSERT_TRUE(t.press("openSettings"));
    t.step_frames(1);
    ASSERT_NE(t->find("SettingsPanel"), nullptr);
    ASSERT_TRUE(t.press("ControlSchemeNext"));  // 1 (the default) to 2
    t.step_frames(1);
    // The choice must reach two places: the preference, which keeps it, and the running
    // controller, whose controlNo is also the index of the panel in controlsArray.
    EXPECT_EQ(t.prefs().get_int(progress::kSteerControl), 2);
    EXPECT_EQ(gc->controlNo, 2);
    // The scheme's panel is the one switched on (the intro still hides them all).
    EXPECT_TRUE(gc->controlsArray[2]->active_self());
    // active_self() asks for the panel's own switch. Asking whether it is visible would fail for
    // every scheme while a parent is hidden.
    EXPECT_FALSE(gc->controlsArray[1]->active_self());

    t.back();
    EXPECT_EQ(t->find("SettingsPanel"), nullptr) << "Back leaves the settings";
    EXPECT_TRUE(is_shown(gc->pauseDialogue)) << "and the level stays paused";
    // The time scale of 0 belongs to the pause, so closing the settings must not put it back to 1.
    EXPECT_EQ(t->time().time_scale(), 0.0);
    t.back();
    EXPECT_FALSE(is_shown(gc->pauseDialogue));
    EXPECT_EQ(t->time().time_scale(), 1.0);
}

}  // namespace
}  // namespace convoy
