/*
 * Builds small versions of the menu screens and lines them up as a challenge road, so that tests
 * can press buttons by object name. Each menu builder makes its sound objects, then the screen's
 * script component, then the dialogs and buttons that the script's fields and handlers refer to.
 * Handlers without arguments of their own go through the layouts' binding helpers, while the level
 * slots and the link button use closures that carry a value. Both vehicle selections share one
 * template, and the wide one adds its panels and names afterwards.
 */
#include "support/menu_layouts.h"

#include <memory>
#include <string>
#include <utility>

#include "game/driving/sound_manager.h"
#include "game/menus/level_selection_script.h"
#include "game/menus/main_menu_scipt.h"
#include "game/menus/mode_selection.h"
#include "game/menus/vehicle_selection.h"
#include "game/menus/vehicle_selection_w.h"
#include "layouts/layout_kit.h"
#include "platform/engine/audio.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy::testing {

namespace {

// Sets only the click clip and an rccCam source without a clip; the other sound fields keep their
// defaults, so a test that needs them must fill them in.
SoundManager& add_sound(Engine& e) {
    auto& sound = e.create_object("SoundManager").add_component<SoundManager>();
    sound.click_sound = std::make_shared<AudioClip>(AudioClip{"click", 0.1});
    sound.rccCam = &e.create_object("rccCam").add_component<AudioSource>();
    return sound;
}

// Takes an object that already exists, so it serves both top-level objects and children of a
// dialog.
SceneObject& hidden(SceneObject& o) {
    o.set_active(false);
    return o;
}

// The layouts' own button binding, so these fixtures wire buttons as the game does.
using layout::bind;
using layout::bind_released;

}  // namespace

// Counts over the whole recording, so the clicks of a single press are the difference between the
// counts before and after it.
int click_count(const RecordingAudioBackend& audio) {
    int clicks = 0;
    for (const auto& event : audio.events()) {
        if (event.kind == RecordingAudioBackend::Event::Kind::kOneShot && event.clip == "click") {
            ++clicks;
        }
    }
    return clicks;
}

void build_main_menu(Engine& e) {
    SoundManager& sound = add_sound(e);
    auto& menu = e.create_object("MainMenu").add_component<MainMenuScipt>();
    menu.sound = &sound;
    menu.splash_screen = &e.create_object("SplashScreen");
    SceneObject& dialog = hidden(e.create_object("ExitDialogue"));
    menu.exitDialogue = &dialog;
    bind(dialog.create_child("exitYes"), menu, &MainMenuScipt::exitYes);
    bind(dialog.create_child("exitNo"), menu, &MainMenuScipt::exitNo);
    // bind hands back what bind_released needs, so the nested call puts the press and release
    // handlers on the same button.
    bind_released(bind(e.create_object("PlayClicked"), menu, &MainMenuScipt::PlayClicked), menu,
                  &MainMenuScipt::buttonUnPress);
    bind(e.create_object("MoreApps"), menu, &MainMenuScipt::MoreApps);
    bind(e.create_object("feedBack"), menu, &MainMenuScipt::feedBack);
    bind(e.create_object("exitDialogueMethod"), menu, &MainMenuScipt::exitDialogueMethod);
    bind(e.create_object("openprivacy"), menu, &MainMenuScipt::openprivacy);
    // The animations start disabled, so a test can tell whether something has enabled them.
    for (const char* name : {"Decor0", "Decor1"}) {
        e.create_object(name).add_component<Animation>().set_enabled(false);
    }
}

void build_mode_selection(Engine& e) {
    add_sound(e);
    auto& mode = e.create_object("ModeSelection").add_component<ModeSelection>();
    bind(e.create_object("challengeMode"), mode, &ModeSelection::challengeMode);
    bind(e.create_object("freeMode"), mode, &ModeSelection::freeMode);
    bind(e.create_object("backbutton"), mode, &ModeSelection::backbutton);
}

void build_level_selection(Engine& e, const LevelSelectionLayout& layout) {
    SoundManager& sound = add_sound(e);
    auto& levels = e.create_object("LevelSelection").add_component<LevelSelectionScript>();
    levels.sound = &sound;
    levels.isOffroadMode = layout.offroad;
    // The loading object and the lock dialog must start hidden: a test that sees either one active
    // then knows that it was shown after the build.
    levels.loading = &hidden(e.create_object("Loading"));
    SceneObject& dialog = hidden(e.create_object("LockDialog"));
    levels.lockDialog = &dialog;
    bind_released(
        bind(dialog.create_child("LockDialogeOkBtn"), levels, &LevelSelectionScript::LockDialogeOkBtn),
        levels, &LevelSelectionScript::ButtonReleased);
    // The closures below hold this Ref rather than the component's address, so a press after the
    // component has gone is ignored.
    Ref<LevelSelectionScript> ref(&levels);
    for (int i = 0; i < layout.slots; ++i) {
        // Levels count from 1 while locks count from 0. For i = 2 the button "Level3" calls
        // LevelSelect(3), and its overlay "Lock2" becomes levelsLock[2]. The push order therefore
        // has to follow the loop, as the position in levelsLock is what ties a lock to its level.
        int level = i + 1;
        SceneObject& slot = e.create_object("Level" + std::to_string(level));
        slot.add_component<UiButton>().bind_pressed([ref, level] {
            if (LevelSelectionScript* l = ref.get()) {
                l->LevelSelect(level);
            }
        });
        levels.levelsLock.emplace_back(&slot.create_child("Lock" + std::to_string(i)));
    }
    bind(e.create_object("selectNextButton"), levels, &LevelSelectionScript::selectNextButton);
    bind_released(bind(e.create_object("Start"), levels, &LevelSelectionScript::Start), levels,
                  &LevelSelectionScript::ButtonReleased);
    bind_released(bind(e.create_object("BackClicked"), levels, &LevelSelectionScript::BackClicked), levels,
                  &LevelSelectionScript::ButtonReleased);
    bind(e.create_object("LockClicked"), levels, &LevelSelectionScript::LockClicked);
    // The link is copied into the closure, because the layout is only a reference and may be gone
    // when the button is pressed.
    e.create_object("otherLink").add_component<UiButton>().bind_pressed([ref, link = layout.link] {
        if (LevelSelectionScript* l = ref.get()) {
            l->otherLink(link);
        }
    });
}

namespace {
// Wires everything that the two vehicle selections have in common. The fields and handlers are
// reached through the base reference, so one set of member pointers fits both types, while the
// return value keeps the concrete type for callers that fill in fields of their own.
template <typename V>
V& add_vehicle_selection(Engine& e, const VehicleSelectionLayout& layout) {
    SoundManager& sound = add_sound(e);
    V& made = e.create_object("VehicleSelection").add_component<V>();
    VehicleSelectionBase& screen = made;
    screen.sound = &sound;
    screen.vehicleprices = layout.prices;
    SceneObject& holder = e.create_object("Vehicles");
    // Makes one child per price in the same order, so child i belongs to price i; with the default
    // five prices the last is "Vehicle4", priced 6000. An empty price list leaves the holder
    // without children.
    for (std::size_t i = 0; i < layout.prices.size(); ++i) {
        holder.create_child("Vehicle" + std::to_string(i));
    }
    screen.vehicle = &holder;
    screen.vehiclelock = &e.create_object("LockBadge");
    SceneObject& play = e.create_object("Play");
    screen.startNextButton = &play;
    bind_released(bind(play, screen, &VehicleSelectionBase::Play), screen,
                  &VehicleSelectionBase::ButtonReleased);
    SceneObject& buy = e.create_object("BuyBtn");
    screen.Buybtn = &buy;
    bind_released(bind(buy, screen, &VehicleSelectionBase::BuyBtn), screen,
                  &VehicleSelectionBase::ButtonReleased);
    screen.vehicleprice = &e.create_object("PriceText").add_component<UiText>("price?");
    screen.cashtext = &e.create_object("CashText").add_component<UiText>("cash?");
    SceneObject& locked = e.create_object("LockedDialoge");
    locked.add_component<UiImage>("backdrop");
    // Only the box inside this dialog is hidden. The dialog object itself stays active with its
    // backdrop image, unlike the not-enough-cash dialog below, which is hidden as a whole.
    SceneObject& box = hidden(locked.create_child("LockedBox"));
    bind_released(bind(box.create_child("lockedOKBtn"), screen, &VehicleSelectionBase::lockedOKBtn), screen,
                  &VehicleSelectionBase::ButtonReleased);
    screen.lockedDialoge = &locked;
    SceneObject& no_cash = hidden(e.create_object("NoCashDialog"));
    bind(no_cash.create_child("okLockButton"), screen, &VehicleSelectionBase::okLockButton);
    screen.locked_Dialogue = &no_cash;
    // The braced list needs all its pairs to have one type, which holds because these four
    // operations share a signature. An operation with another signature has to be bound
    // separately.
    for (auto [name, op] : {std::pair{"NextVehicle", &VehicleSelectionBase::NextVehicle},
                            std::pair{"PrevVehicle", &VehicleSelectionBase::PrevVehicle},
                            std::pair{"Back", &VehicleSelectionBase::Back},
                            std::pair{"Locked", &VehicleSelectionBase::Locked}}) {
        bind_released(bind(e.create_object(name), screen, op), screen, &VehicleSelectionBase::ButtonReleased);
    }
    bind(e.create_object("GetFreeCash"), screen, &VehicleSelectionBase::GetFreeCash);
    return made;
}
}  // namespace

// The narrow variant is complete once the shared wiring is done. The wide one gets a panel and a
// name entry per price, so both lists stay as long as the vehicle list, and each entry has its
// label as child 0 and its marker as child 1.
void build_vehicle_selection(Engine& e, const VehicleSelectionLayout& layout) {
    if (!layout.wide) {
        add_vehicle_selection<vehicleSelection>(e, layout);
        return;
    }
    auto& screen = add_vehicle_selection<vehicleSelectionW>(e, layout);
    SceneObject& panels = e.create_object("Properties");
    SceneObject& names = e.create_object("PlayerNames");
    for (std::size_t i = 0; i < layout.prices.size(); ++i) {
        panels.create_child("Panel" + std::to_string(i));
        SceneObject& entry = names.create_child("Name" + std::to_string(i));
        entry.create_child("Label");
        entry.create_child("Marker");
    }
    screen.vehiclePoperties = &panels;
    screen.PlayerNames = &names;
}

// The order of the calls sets the screen indices, so the list must be empty beforehand for the
// main menu to land on 1 and the level on 5. A screen inserted between them would shift all the
// later ones.
void add_challenge_road(Engine& engine, const LevelSelectionLayout& levels,
                        const VehicleSelectionLayout& vehicles, int extra_screens) {
    ScreenList& screens = engine.screens();
    screens.add("start-up", [](Engine& e) { e.create_object("StartUp"); });
    screens.add("main menu", build_main_menu);
    screens.add("mode selection", build_mode_selection);
    // The lambdas supply the layout argument that a screen builder has no place for. They copy it
    // because the parameter may refer to a default argument, a temporary that ends with the call
    // to this function.
    screens.add("level selection", [levels](Engine& e) { build_level_selection(e, levels); });
    screens.add("vehicle selection", [vehicles](Engine& e) { build_vehicle_selection(e, vehicles); });
    screens.add("level", [](Engine& e) { e.create_object("LevelScreen"); });
    for (int i = 0; i < extra_screens; ++i) {
        // Six screens precede these, so extra_screens = 2 adds "Screen6" and "Screen7".
        std::string name = "Screen" + std::to_string(6 + i);
        screens.add(name, [name](Engine& e) { e.create_object(name); });
    }
}

}  // namespace convoy::testing
