#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace convoy {
class RecordingAudioBackend;
}

namespace convoy::testing {

// Click sounds heard so far: one-shots of the clip "click".
[[nodiscard]] int click_count(const RecordingAudioBackend& audio);

// Small layouts of the menu screens for tests. Every button is an object named after the
// operation it calls ("PlayClicked", "challengeMode", ...); handlers that take the pressed
// button get it, and the menus' released handlers are bound where the screen has them.
// Each screen has a SoundManager on "SoundManager" whose click clip is "click", played on
// the source "rccCam".

// The main menu: "MainMenu" (MainMenuScipt), "SplashScreen" (shown), "ExitDialogue"
// (hidden, holding the buttons "exitYes" and "exitNo"), the buttons "PlayClicked",
// "MoreApps", "feedBack", "exitDialogueMethod", "openprivacy", and two disabled menu
// animations on "Decor0" and "Decor1".
void build_main_menu(Engine& engine);

// The mode selection: "ModeSelection" and the buttons "challengeMode", "freeMode",
// "backbutton".
void build_mode_selection(Engine& engine);

struct LevelSelectionLayout {
    bool offroad = false;
    // Number of level slots; slot i has the button "Level<i+1>" (LevelSelect(i + 1)) and
    // the lock overlay "Lock<i>" (shown as laid out).
    int slots = 5;
    // The link of the "otherLink" button.
    std::string link = "https://example.com/more-games";
};
// The level selection: "LevelSelection", the slots, "Loading" and "LockDialog" (hidden;
// the dialog holds the button "LockDialogeOkBtn"), and the buttons "selectNextButton",
// "Start", "BackClicked", "LockClicked", "otherLink".
void build_level_selection(Engine& engine, const LevelSelectionLayout& layout = {});

struct VehicleSelectionLayout {
    // vehicleSelectionW instead of vehicleSelection.
    bool wide = false;
    // One vehicle per price: "Vehicle0".. under the holder "Vehicles".
    std::vector<int> prices = {0, 1500, 3000, 4500, 6000};
};
// The vehicle selection: "VehicleSelection", "Vehicles", the lock badge "LockBadge", the
// buttons "Play" (the startNextButton), "BuyBtn", "NextVehicle", "PrevVehicle", "Back",
// "GetFreeCash", "Locked", the texts "PriceText" and "CashText", the locked-vehicle dialog
// "LockedDialoge" (a backdrop image; its first child "LockedBox" is hidden and holds the
// button "lockedOKBtn"), and the not-enough-cash dialog "NoCashDialog" (hidden, holding
// the button "okLockButton"). The wide variant adds "Properties" with "Panel0".. and
// "PlayerNames" with "Name0".., each entry holding "Label" and its marker "Marker".
void build_vehicle_selection(Engine& engine, const VehicleSelectionLayout& layout = {});

// The challenge road: 0 a start-up stand-in ("StartUp"), 1 main menu, 2 mode selection,
// 3 level selection, 4 vehicle selection, 5 a level screen stand-in ("LevelScreen"), then
// `extra_screens` more stand-ins ("Screen6"..) for the moves that go further.
void add_challenge_road(Engine& engine, const LevelSelectionLayout& levels = {},
                        const VehicleSelectionLayout& vehicles = {}, int extra_screens = 0);

}  // namespace convoy::testing
