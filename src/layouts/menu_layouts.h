#pragma once

#include <string>
#include <vector>

namespace convoy {

class Engine;
struct VehicleContent;

// The layouts of the screens before a level, in screen-list order (1 to 4). Every button
// is an object named after the operation it calls ("PlayClicked", "challengeMode", ...),
// so that a replay (--press NAME@T) or a test presses it by that name. Each screen has its
// sound service on "SoundManager" (layout::sound_manager).

// Screen 1, the main menu: "MainMenu" (MainMenuScipt, with MainMenuOpening), the splash
// panel "SplashScreen", the exit dialog "ExitDialogue" (hidden; "exitYes", "exitNo"), the
// buttons "PlayClicked", "MoreApps", "feedBack", "exitDialogueMethod", "openprivacy".
void build_main_menu(Engine& engine);

// Screen 2, the mode selection: "ModeSelection" and the buttons "challengeMode",
// "freeMode", "backbutton".
void build_mode_selection(Engine& engine);

// Screen 3, the level selection: "LevelSelection" (LevelSelectionScript), one slot per
// playable level, "Level1".."Level<n>", each holding its lock overlay "Lock0".. (shown
// until the stored progress opens the slot; a slot whose overlay is shown answers with
// the lock dialog instead of choosing the level), the dialog "LockDialog" (hidden;
// "LockDialogeOkBtn"), "Loading" (hidden), and "selectNextButton", "BackClicked",
// "otherLink" (opening `other_link`).
void build_level_selection(Engine& engine, int level_slots, const std::string& other_link);

// Screen 4, the vehicle selection (vehicleSelection): "VehicleSelection", the holder
// "Vehicles" with one child per vehicle (named as the level screen's vehicles), the lock
// badge "LockBadge", the texts "VehicleName", "PriceText", "CashText", the buttons "Play",
// "BuyBtn", "NextVehicle", "PrevVehicle", "Back", "GetFreeCash", "Locked", the
// locked-vehicle dialog "LockedDialoge" (its box "LockedBox" hidden, holding "lockedOKBtn")
// and the not-enough-cash dialog "NoCashDialog" (hidden; "okLockButton").
void build_vehicle_selection(Engine& engine, const std::vector<VehicleContent>& vehicles);

}  // namespace convoy
