/*
 * Builds the main menu, mode, level and vehicle selection screens as scene objects. Each builder
 * adds the screen's component to a holder object, makes the labels and buttons around it, binds
 * presses to the component's methods and stores in its fields the objects it has to work with
 * later. Creation order is also drawing order, so a dialog shade is made after the ordinary
 * buttons and before the dialogs it serves. Handlers written out here run long after the builder
 * has returned, so they hold components through a Ref and check it first.
 */
#include "layouts/menu_layouts.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "game/driving/sound_manager.h"
#include "game/menus/level_selection_script.h"
#include "game/menus/main_menu_scipt.h"
#include "game/menus/mode_selection.h"
#include "game/menus/vehicle_selection.h"
#include "layouts/content/vehicle_content.h"
#include "layouts/dialog_shade.h"
#include "layouts/game_screens.h"
#include "layouts/layout_kit.h"
#include "layouts/level_analytics.h"
#include "layouts/main_menu_opening.h"
#include "layouts/vehicle_looks.h"
#include "layouts/vehicle_stand.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace convoy {

using layout::bind;
using layout::bind_released;
using layout::hidden;
using layout::make;
using layout::panel;
using layout::Place;

namespace {

// The menus' buttons are wider than the kit's.
Place centred(float x, float y, float w = 280.0F, float h = 64.0F) {
    return layout::centred(x, y, w, h);
}
// The anchor is a fraction of the screen, {0, 0} at the top left and {1, 1} at the bottom right,
// and y grows downwards. Offsets from a right or bottom anchor are therefore negative: {1, 1} with
// {-20, -20} leaves a margin of 20 in the bottom right corner.
Place corner(glm::vec2 anchor, glm::vec2 at, glm::vec2 size = {200.0F, 56.0F}) {
    return Place{anchor, at, size, 26.0F};
}

}  // namespace

void build_main_menu(Engine& e) {
    SoundManager& sound = layout::sound_manager(e);
    make(e, nullptr, "Title", Place{{0.5F, 0.0F}, {0.0F, 60.0F}, {900.0F, 90.0F}, 64.0F}, "CONVOY");
    SceneObject& holder = e.create_object("MainMenu");
    auto& menu = holder.add_component<MainMenuScipt>();
    menu.sound = &sound;
    // Its start() reads menu.splash_screen, which is filled in only at the end of this builder, so
    // it must not run before the builder is done.
    holder.add_component<MainMenuOpening>().menu = &menu;

    // Both bind helpers hand the button back, which lets the press, the release and the forward
    // flag be chained. The flag marks the button the focus opens on.
    bind_released(
        bind(make(e, nullptr, "PlayClicked", centred(0, -40), "Play"), menu, &MainMenuScipt::PlayClicked),
        menu, &MainMenuScipt::buttonUnPress)
        .forward = true;
    bind_released(
        bind(make(e, nullptr, "MoreApps", centred(-300, 120), "More games"), menu, &MainMenuScipt::MoreApps),
        menu, &MainMenuScipt::buttonUnPress);
    bind_released(
        bind(make(e, nullptr, "feedBack", centred(0, 120), "Rate us"), menu, &MainMenuScipt::feedBack), menu,
        &MainMenuScipt::buttonUnPress);
    bind(make(e, nullptr, "exitDialogueMethod", centred(300, 120), "Exit"), menu,
         &MainMenuScipt::exitDialogueMethod);
    // The settings screen (screen 7), with the menu's click.
    Ref<SoundManager> click(&sound);
    // The sound manager is held by Ref and may be gone, but the engine is captured by plain
    // reference and must outlive the button.
    make(e, nullptr, "openSettings", corner({1.0F, 1.0F}, {-20.0F, -20.0F}, {240.0F, 56.0F}), "Settings")
        .add_component<UiButton>()
        .bind_pressed([click, &e] {
            if (SoundManager* s = click.get()) {
                s->ButtonClickSound();
            }
            e.screens().load(kSettingsScreen);
        });
    bind(make(e, nullptr, "openprivacy", corner({0.0F, 1.0F}, {20.0F, -20.0F}, {240.0F, 48.0F}),
              "Privacy policy"),
         menu, &MainMenuScipt::openprivacy);
    // Two spinning wheels beside the title: the menu's animations (allAnim plays them).
    for (const char* name : {"MenuWheelLeft", "MenuWheelRight"}) {
        e.create_object(name).add_component<Animation>().set_enabled(false);
    }

    // Made after the menu's buttons and before the dialog, so that it lies over the former and
    // under the latter. A dialog missing from its list gets no shade.
    DialogShade& shading = add_dialog_shade(e);
    SceneObject& dialog = hidden(panel(e.create_object("ExitDialogue"), centred(0, 0, 620, 300)));
    shading.dialogs = {Ref<SceneObject>(&dialog)};
    menu.exitDialogue = &dialog;
    make(e, &dialog, "ExitQuestion", centred(0, -70, 560, 60), "Leave the convoy?");
    bind(make(e, &dialog, "exitYes", centred(-130, 60, 200, 64), "Yes"), menu, &MainMenuScipt::exitYes);
    // The focus opens on staying: a stray Enter or A must not end the game.
    bind(make(e, &dialog, "exitNo", centred(130, 60, 200, 64), "No"), menu, &MainMenuScipt::exitNo).forward =
        true;

    // The splash goes over everything else, so it is made last.
    SceneObject& splash =
        panel(e.create_object("SplashScreen"), Place{{0.5F, 0.5F}, {0, 0}, {1280, 720}, 56});
    make(e, &splash, "SplashTitle", centred(0, 0, 900, 120), "CONVOY - military transport");
    // Left active here: MainMenuOpening::start decides whether it stays up for a while or goes at
    // once.
    menu.splash_screen = &splash;
}

void build_mode_selection(Engine& e) {
    // Called for its effect on the engine alone; ModeSelection is given no sound pointer here.
    layout::sound_manager(e);
    auto& mode = e.create_object("ModeSelection").add_component<ModeSelection>();
    make(e, nullptr, "ModeTitle", Place{{0.5F, 0.0F}, {0.0F, 60.0F}, {900.0F, 80.0F}, 48.0F},
         "Choose a mode");
    // Each mode's button reports the mode to analytics, then moves on.
    const std::tuple<const char*, float, const char*, void (ModeSelection::*)(), int> modes[] = {
        {"challengeMode", -180.0F, "Challenge", &ModeSelection::challengeMode, kChallengeModeNumber},
        {"freeMode", 180.0F, "Free drive", &ModeSelection::freeMode, kFreeModeNumber},
    };
    // The buttons are 320 wide and centred at -180 and 180, so they span -340 to -20 and 20 to
    // 340, with 40 between them.
    for (const auto& [name, x, label, op, number] : modes) {
        UiButton& button = make(e, nullptr, name, centred(x, 0, 320, 120), label).add_component<UiButton>();
        button.forward = number == kChallengeModeNumber;
        // The number, and the method pointer below, are copied into the handlers by init captures,
        // because the local table is gone by the time a button is pressed.
        button.bind_pressed([number = number] { report_mode(number); });
        Ref<ModeSelection> ref(&mode);
        button.bind_pressed([ref, op = op] {
            if (ModeSelection* m = ref.get()) {
                (m->*op)();
            }
        });
    }
    bind(make(e, nullptr, "backbutton", corner({0.0F, 1.0F}, {20.0F, -20.0F}), "Back"), mode,
         &ModeSelection::backbutton);
}

// Levels are numbered from 1 to level_slots. With zero no slot is made and the lock list stays
// empty, while the rest of the screen is built as usual.
void build_level_selection(Engine& e, int level_slots, const std::string& other_link) {
    SoundManager& sound = layout::sound_manager(e);
    SceneObject& holder = e.create_object("LevelSelection");
    auto& levels = holder.add_component<LevelSelectionScript>();
    levels.sound = &sound;
    levels.isOffroadMode = false;
    // Below the banner's place at the top centre (layout::kBannerSlot).
    make(e, nullptr, "LevelTitle", Place{{0.5F, 0.0F}, {0.0F, 54.0F}, {900.0F, 60.0F}, 44.0F},
         "Choose a level");

    Ref<LevelSelectionScript> ref(&levels);
    constexpr int kPerRow = 5;
    for (int i = 0; i < level_slots; ++i) {
        const int level = i + 1;
        // Rows of five, each centred on the screen, the last one too.
        const int row = i / kPerRow;
        // The number of slots in this row: with 12 levels, rows 0 and 1 hold 5 each and row 2
        // holds min(5, 12 - 10) = 2.
        const int in_row = std::min(kPerRow, level_slots - row * kPerRow);
        // Columns are 180 apart around the middle: a full row gives -360, -180, 0, 180 and 360, a
        // row of two gives -90 and 90.
        const float x = 180.0F * (static_cast<float>(i % kPerRow) - 0.5F * static_cast<float>(in_row - 1));
        // Rows start at -90 and go down by 170, which leaves 40 between slots 130 high.
        const float y = -90.0F + 170.0F * static_cast<float>(row);
        SceneObject& slot = make(e, nullptr, "Level" + std::to_string(level), centred(x, y, 150, 130),
                                 "Level " + std::to_string(level));
        // The lock of a closed slot: the word under the slot's name and a padlock in its
        // corner, neither hiding the name nor taking the slot's clicks.
        SceneObject& lock = make(e, &slot, "Lock" + std::to_string(i),
                                 Place{{0.5F, 0.5F}, {x, y + 42.0F}, {140.0F, 34.0F}, 22.0F}, "locked");
        // A child's place is measured from the screen and not from its parent, so the slot's x and
        // y are added in again. For level 1 in a full row, at (-360, -90), the padlock lands at
        // (-308, -132), inside the upper right corner of the slot.
        layout::place(lock.create_child("Padlock"),
                      Place{{0.5F, 0.5F}, {x + 52.0F, y - 42.0F}, {36.0F, 36.0F}, 20.0F})
            .add_component<UiImage>("lock")
            .catches_presses = false;
        // Entry i is the lock of level i + 1, so the slots must be made in level order.
        levels.levelsLock.emplace_back(&lock);
        Ref<SceneObject> overlay(&lock);
        // A shown overlay covers its slot: the slot answers with the lock dialog.
        slot.add_component<UiButton>().bind_pressed([ref, overlay, level] {
            LevelSelectionScript* l = ref.get();
            if (l == nullptr) {
                return;
            }
            // The lock is looked at on each press and not when the slot is built, so a slot whose
            // lock is hidden later opens its level without being bound again.
            if (is_shown(overlay)) {
                l->LockClicked();
            } else {
                l->LevelSelect(level);
            }
        });
    }
    SceneObject& next =
        make(e, nullptr, "selectNextButton", corner({1.0F, 1.0F}, {-20.0F, -20.0F}, {240.0F, 64.0F}), "Next");
    bind(next, levels, &LevelSelectionScript::selectNextButton);
    // A level chosen with a key or the pad hands the focus on to the button that goes on.
    for (const Ref<SceneObject>& lock : levels.levelsLock) {
        // A second pass is needed because the next button is made after the slots. The slot is
        // found as the parent of its lock; its UiButton was added in the loop above and is not
        // checked for null.
        if (SceneObject* slot = lock ? lock->parent() : nullptr) {
            slot->get_component<UiButton>()->focus_after_press = &next;
        }
    }
    bind_released(bind(make(e, nullptr, "BackClicked", corner({0.0F, 1.0F}, {20.0F, -20.0F}), "Back"), levels,
                       &LevelSelectionScript::BackClicked),
                  levels, &LevelSelectionScript::ButtonReleased);
    // The handler copies the link string, since the parameter is a reference that may not outlive
    // this call.
    make(e, nullptr, "otherLink", corner({0.5F, 1.0F}, {0.0F, -20.0F}, {260.0F, 56.0F}), "More games")
        .add_component<UiButton>()
        .bind_pressed([ref, other_link] {
            if (LevelSelectionScript* l = ref.get()) {
                l->otherLink(other_link);
            }
        });

    // Has the full 1280 by 720 size and starts hidden; the level script reaches it through this
    // field.
    levels.loading = &hidden(panel(e.create_object("Loading"), Place{{0.5F, 0.5F}, {0, 0}, {1280, 720}, 48}));
    make(e, levels.loading.get(), "LoadingText", centred(0, 0, 600, 80), "Loading...");
    DialogShade& shading = add_dialog_shade(e);
    SceneObject& dialog = hidden(panel(e.create_object("LockDialog"), centred(0, 0, 620, 280)));
    shading.dialogs = {Ref<SceneObject>(&dialog)};
    levels.lockDialog = &dialog;
    make(e, &dialog, "LockText", centred(0, -50, 560, 60), "Win the level before it to open this one");
    bind_released(bind(make(e, &dialog, "LockDialogeOkBtn", centred(0, 70, 200, 64), "OK"), levels,
                       &LevelSelectionScript::LockDialogeOkBtn),
                  levels, &LevelSelectionScript::ButtonReleased)
        .forward = true;
}

void build_vehicle_selection(Engine& e, const std::vector<VehicleContent>& vehicles) {
    SoundManager& sound = layout::sound_manager(e);
    SceneObject& holder = e.create_object("VehicleSelection");
    // Kept as a reference to the base class, whose methods the buttons below are bound to.
    VehicleSelectionBase& screen = holder.add_component<vehicleSelection>();
    screen.sound = &sound;
    // Below the banner's place at the top centre (layout::kBannerSlot).
    make(e, nullptr, "VehicleTitle", Place{{0.5F, 0.0F}, {0.0F, 54.0F}, {900.0F, 60.0F}, 44.0F},
         "Choose a vehicle");

    // The vehicles on show, turning on a stand in front of the menu camera.
    SceneObject& camera = e.create_object("MenuCamera");
    camera.add_component<Camera>();
    // The camera stands 14 back and 3.6 above the point it looks at, so it looks down at the
    // vehicle by about 14 degrees.
    camera.set_position({0.0F, 5.0F, -14.0F});
    camera.look_at({0.0F, 1.4F, 0.0F});
    SceneObject& floor = e.create_object("StandFloor");
    floor.set_local_scale({400.0F, 1.0F, 400.0F});
    floor.add_component<Renderer>("plane", glm::vec4(0.52F, 0.50F, 0.42F, 1.0F));
    SceneObject& turntable = e.create_object("Turntable");
    turntable.set_local_position({0.0F, 0.05F, 0.0F});
    turntable.set_local_scale({15.0F, 0.1F, 15.0F});
    turntable.add_component<Renderer>("cylinder", glm::vec4(0.30F, 0.31F, 0.30F, 1.0F));
    SceneObject& stand = e.create_object("Vehicles");
    auto& turning = e.create_object("VehicleStand").add_component<VehicleStand>();
    turning.vehicles = &stand;
    turning.camera = &camera;
    // Child k of the stand, entry k of the screen's prices and entry k of the settings, prices and
    // lengths of the VehicleStand all describe the same vehicle. They are filled together here,
    // and a vehicle skipped in one list would shift those after it.
    for (const VehicleContent& v : vehicles) {
        SceneObject& shown = stand.create_child(v.name);
        const float length = dress_vehicle_on_show(shown, v, 0.1F);
        // A child of the vehicle, so the name is shown and hidden along with it.
        make(e, &shown, "VehicleName", Place{{0.5F, 1.0F}, {0.0F, -150.0F}, {600.0F, 60.0F}, 40.0F}, v.title);
        screen.vehicleprices.push_back(v.price);
        turning.settings.push_back(vehicle_settings_of(v));
        turning.prices.push_back(v.price);
        turning.lengths.push_back(length);
    }
    SceneObject& figures =
        make(e, nullptr, "VehicleFigures", corner({1.0F, 0.0F}, {-20.0F, 90.0F}, {300.0F, 190.0F}), "");
    // The alpha of 0.55 lets the scene show through behind the figures.
    figures.add_component<UiImage>().color = glm::vec4(0.08F, 0.1F, 0.07F, 0.55F);
    figures.add_component<UiText>();
    figures.get_component<UiRect>()->text_align = 0.0F;
    figures.get_component<UiRect>()->font_size = 26.0F;
    turning.figures = figures.get_component<UiText>();
    // The selection screen and the VehicleStand work on this same parent, so its children must
    // stay in the order of the lists above.
    screen.vehicle = &stand;

    // The lock badge: a padlock with the word beside it, not across it.
    SceneObject& badge = layout::place(e.create_object("LockBadge"), centred(-70, -160, 60, 60));
    badge.add_component<UiImage>("lock");
    make(e, &badge, "LockBadgeText", centred(40, -160, 160, 60), "LOCKED");
    // The word is a child of the padlock, so switching this one object is enough for both. The
    // padlock spans -100 to -40 across and the word begins at -40.
    screen.vehiclelock = &badge;
    // Its right edge is 200 from the side of the screen, just where the amount begins: 20 of
    // margin plus 180 of width.
    make(e, nullptr, "CashLabel", corner({1.0F, 0.0F}, {-200.0F, 20.0F}, {100.0F, 50.0F}), "Cash");
    screen.cashtext =
        &make(e, nullptr, "CashText", corner({1.0F, 0.0F}, {-20.0F, 20.0F}, {180.0F, 50.0F}), "")
             .add_component<UiText>();

    SceneObject& play =
        make(e, nullptr, "Play", corner({1.0F, 1.0F}, {-20.0F, -20.0F}, {240.0F, 64.0F}), "Play");
    screen.startNextButton = &play;
    bind_released(bind(play, screen, &VehicleSelectionBase::Play), screen,
                  &VehicleSelectionBase::ButtonReleased)
        .forward = true;
    // Stacked above Play, not in its place: Play reaches 84 up from the bottom edge and this
    // button starts at 100.
    SceneObject& buy =
        make(e, nullptr, "BuyBtn", corner({1.0F, 1.0F}, {-20.0F, -100.0F}, {240.0F, 64.0F}), "Buy");
    screen.Buybtn = &buy;
    // The price goes with the buy button: an owned vehicle has none to show.
    screen.vehicleprice = &make(e, &buy, "PriceText", centred(60, 250, 200, 50), "").add_component<UiText>();
    // Like the price, it is placed from the middle of the screen although it belongs to the buy
    // button; the parent decides only when it is seen.
    make(e, &buy, "PriceLabel", centred(-80, 250, 120, 50), "Price");
    bind_released(bind(buy, screen, &VehicleSelectionBase::BuyBtn), screen,
                  &VehicleSelectionBase::ButtonReleased);
    // Read together with ops by the same index: this table gives the object's name and place, the
    // other its label and method. An entry added, removed or moved in one needs the same change in
    // the other.
    const std::pair<const char*, Place> steps[] = {
        {"NextVehicle", centred(420, 0, 120, 120)},
        {"PrevVehicle", centred(-420, 0, 120, 120)},
        {"Back", corner({0.0F, 1.0F}, {20.0F, -20.0F})},
        {"Locked", corner({0.0F, 0.0F}, {20.0F, 20.0F})},
    };
    const std::pair<const char*, void (VehicleSelectionBase::*)(SceneObject&)> ops[] = {
        {">", &VehicleSelectionBase::NextVehicle},
        {"<", &VehicleSelectionBase::PrevVehicle},
        {"Back", &VehicleSelectionBase::Back},
        {"?", &VehicleSelectionBase::Locked},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        bind_released(
            bind(make(e, nullptr, steps[i].first, steps[i].second, ops[i].first), screen, ops[i].second),
            screen, &VehicleSelectionBase::ButtonReleased);
    }
    // Sits under the "?" button, which starts at 20 and is 56 high, so 20 is left between them.
    bind(make(e, nullptr, "GetFreeCash", corner({0.0F, 0.0F}, {20.0F, 96.0F}, {200.0F, 56.0F}), "Free cash"),
         screen, &VehicleSelectionBase::GetFreeCash);

    DialogShade& shading = add_dialog_shade(e);
    // The locked-vehicle dialog: a backdrop image whose first child is the box.
    SceneObject& locked =
        panel(e.create_object("LockedDialoge"), Place{{0.5F, 0.5F}, {0, 0}, {1280, 720}, 30}, "backdrop");
    // Only the image is disabled. The object stays active, because under an inactive parent the
    // box could not appear even when it is activated itself.
    locked.get_component<UiImage>()->set_enabled(false);
    SceneObject& box = hidden(panel(locked.create_child("LockedBox"), centred(0, 0, 620, 280)));
    make(e, &box, "LockedText", centred(0, -50, 560, 60), "Buy this vehicle to drive it");
    bind_released(bind(make(e, &box, "lockedOKBtn", centred(0, 70, 200, 64), "OK"), screen,
                       &VehicleSelectionBase::lockedOKBtn),
                  screen, &VehicleSelectionBase::ButtonReleased)
        .forward = true;
    screen.lockedDialoge = &locked;
    SceneObject& no_cash = hidden(panel(e.create_object("NoCashDialog"), centred(0, 0, 620, 280)));
    make(e, &no_cash, "NoCashText", centred(0, -50, 560, 60), "Not enough cash");
    bind(make(e, &no_cash, "okLockButton", centred(0, 70, 200, 64), "OK"), screen,
         &VehicleSelectionBase::okLockButton)
        .forward = true;
    // The two fields differ by little more than an underscore: lockedDialoge holds the backdrop of
    // the locked-vehicle dialog, locked_Dialogue the dialog about too little cash.
    screen.locked_Dialogue = &no_cash;
    // The shade is given the box and not its backdrop, since the backdrop object is active from
    // the start and would count as an open dialog. The cash dialog has no such parent and is
    // listed itself.
    shading.dialogs = {Ref<SceneObject>(&box), Ref<SceneObject>(&no_cash)};
}

}  // namespace convoy
