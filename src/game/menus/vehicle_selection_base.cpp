/*
 * Shows the vehicles under one holder one at a time and keeps the stored vehicle number in step
 * with the choice. start opens on the stored vehicle through CycleSelect; the step buttons then
 * move vehiclecount round the ring. Both store the number before calling lock_display, which reads
 * it back to price the vehicle and switches between the buy and next buttons. BuyBtn also takes
 * its vehicle from the store, and Play relies on the lock badge that lock_display last set.
 */
#include "game/menus/vehicle_selection_base.h"

#include <string>

#include "game/driving/sound_manager.h"
#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace convoy {

// Without a holder the count is 0, which makes CycleSelect refuse every index and step stop early.
int VehicleSelectionBase::vehicle_count() const {
    const SceneObject* holder = vehicle.get();
    return holder != nullptr ? static_cast<int>(holder->child_count()) : 0;
}

void VehicleSelectionBase::show_vehicle(int index, bool shown) const {
    if (const SceneObject* holder = vehicle.get(); holder != nullptr && index >= 0) {
        if (SceneObject* child = holder->child(static_cast<std::size_t>(index))) {
            child->set_active(shown);
        }
    }
}

std::optional<int> VehicleSelectionBase::price_of(int index) const {
    if (index < 0 || index >= static_cast<int>(vehicleprices.size())) {
        engine().log().write("vehicle " + std::to_string(index) + " has no entry in vehicleprices (" +
                             std::to_string(vehicleprices.size()) + " entries); it has no price");
        return std::nullopt;
    }
    return vehicleprices[static_cast<std::size_t>(index)];
}

void VehicleSelectionBase::show_cash() {
    if (UiText* text = cashtext.get()) {
        text->text = std::to_string(engine().prefs().get_int(progress::kCash, 0));
    }
}

void VehicleSelectionBase::start() {
    PreferenceStore& prefs = engine().prefs();
    int stored = prefs.get_int(progress::kVehicle, 0);
    // Written back at once, so the key exists from the first opening on, with 0 as its value if
    // nothing was stored.
    prefs.set_int(progress::kVehicle, stored);
    if (variant_ == Variant::kPlain) {
        engine().log().write("vehicle no = " + std::to_string(stored));
    }
    int count = vehicle_count();
    if (count > 0 && (stored < 0 || stored >= count)) {
        // A damaged or foreign store: open on the first vehicle, which is always owned.
        engine().log().write("stored vehicle " + std::to_string(stored) + " is not one of the " +
                             std::to_string(count) + " vehicles (0 to " + std::to_string(count - 1) +
                             "); showing vehicle 0");
        stored = 0;
        prefs.set_int(progress::kVehicle, stored);
    }
    // Set here because CycleSelect does not touch the step index.
    vehiclecount = stored;
    CycleSelect(stored);
    // Vehicle 0 is marked owned only after CycleSelect has drawn the lock state, so lock_display
    // has to run again below to show it.
    prefs.set_int(progress::vehicle_lock_key(0), 1);
    show_cash();
    lock_display();
}

void VehicleSelectionBase::CycleSelect(int temp) {
    int count = vehicle_count();
    if (temp < 0 || temp >= count) {
        engine().log().write("CycleSelect: vehicle " + std::to_string(temp) + " is not one of the " +
                             std::to_string(count) + " vehicles; nothing changed");
        return;
    }
    for (int i = 0; i < count; ++i) {
        show_vehicle(i, i == temp);
    }
    cycle_extras(temp);
    // Stored ahead of lock_display, which looks up the price by this number rather than by the
    // active child.
    engine().prefs().set_int(progress::kVehicle, temp);
    lock_display();
    // The call made while the screen opens is silent; every later one clicks.
    if (isSceneLoad) {
        click(sound.get());
    } else {
        isSceneLoad = true;
    }
}

void VehicleSelectionBase::lock_display() {
    const SceneObject* holder = vehicle.get();
    if (holder == nullptr) {
        return;
    }
    PreferenceStore& prefs = engine().prefs();
    for (std::size_t i = 0; i < holder->child_count(); ++i) {
        // Only an active child decides the buttons. Callers hide the old vehicle first, because
        // with two active ones the later index would win.
        if (!holder->child(i)->active_self()) {
            continue;
        }
        if (progress::vehicle_owned(prefs, static_cast<int>(i))) {
            set_active(Buybtn, false);
            set_active(vehiclelock, false);
            set_active(startNextButton, true);
        } else {
            set_active(Buybtn, true);
            set_active(vehiclelock, true);
            if (std::optional<int> price = price_of(prefs.get_int(progress::kVehicle)); price) {
                if (UiText* text = vehicleprice.get()) {
                    text->text = std::to_string(*price);
                }
            }
            set_active(startNextButton, false);
        }
    }
}

void VehicleSelectionBase::step(SceneObject& obj, int direction) {
    if (variant_ == Variant::kPlain) {
        click(sound.get());
    }
    scale_pressed(obj);
    int count = vehicle_count();
    if (count == 0) {
        engine().log().write("no vehicles to step through: the vehicle holder has no children");
        return;
    }
    // Hidden before the index moves, while vehiclecount still names the old vehicle.
    show_vehicle(vehiclecount, false);
    // The index wraps at both ends: of 5 vehicles, forward from 4 gives 0 and back from 0 gives 4.
    if (direction > 0) {
        vehiclecount = vehiclecount + 1 > count - 1 ? 0 : vehiclecount + 1;
    } else {
        vehiclecount = vehiclecount - 1 < 0 ? count - 1 : vehiclecount - 1;
    }
    show_vehicle(vehiclecount, true);
    PreferenceStore& prefs = engine().prefs();
    prefs.set_int(progress::kVehicle, vehiclecount);
    lock_display();
    engine().log().write("vehicle no " + std::to_string(prefs.get_int(progress::kVehicle)));
}

void VehicleSelectionBase::NextVehicle(SceneObject& obj) {
    step(obj, +1);
}

void VehicleSelectionBase::PrevVehicle(SceneObject& obj) {
    step(obj, -1);
}

void VehicleSelectionBase::BuyBtn(SceneObject& /*obj*/) {
    click(sound.get());
    PreferenceStore& prefs = engine().prefs();
    int index = prefs.get_int(progress::kVehicle);
    std::optional<int> price = price_of(index);
    // A vehicle without a price entry cannot be bought; a missing price does not count as 0.
    if (!price) {
        engine().log().write("vehicle " + std::to_string(index) + " is not for sale; nothing bought");
        return;
    }
    // Cash and lock state are redrawn from the store only after a purchase went through; a refusal
    // opens the not-enough-cash dialog instead.
    if (!progress::purchase_vehicle(prefs, index, *price)) {
        engine().log().write("not enough cash");
        set_active(locked_Dialogue, true);
        return;
    }
    show_cash();
    lock_display();
}

void VehicleSelectionBase::Locked(SceneObject& obj) {
    scale_pressed(obj);
    if (const SceneObject* dialog = lockedDialoge.get()) {
        if (SceneObject* box = dialog->child(0)) {
            box->set_active(true);
        }
    }
}

void VehicleSelectionBase::lockedOKBtn(SceneObject& obj) {
    scale_pressed(obj);
    if (const SceneObject* dialog = lockedDialoge.get()) {
        // Only the image component is switched off: the dialog object itself is not deactivated,
        // so Locked can still show its box.
        if (auto* backdrop = dialog->get_component<UiImage>()) {
            backdrop->set_enabled(false);
        }
        if (SceneObject* box = dialog->child(0)) {
            box->set_active(false);
        }
    }
}

// Closes locked_Dialogue, the dialog BuyBtn opens; lockedOKBtn handles lockedDialoge, a separate
// reference.
void VehicleSelectionBase::okLockButton() {
    set_active(locked_Dialogue, false);
}

void VehicleSelectionBase::ButtonReleased(SceneObject& btn) {
    scale_released(btn);
}

void VehicleSelectionBase::Play(SceneObject& obj) {
    click(sound.get());
    scale_pressed(obj);
    engine().log().write("vehicle no next " + std::to_string(engine().prefs().get_int(progress::kVehicle)));
    // The badge stands in for the ownership check, so its state has to be current: lock_display
    // must run after each change of vehicle or ownership.
    if (is_shown(vehiclelock)) {
        return;
    }
    move_screen(engine(), +1);
}

void VehicleSelectionBase::Back(SceneObject& obj) {
    click(sound.get());
    scale_pressed(obj);
    move_screen(engine(), -1);
}

void VehicleSelectionBase::GetFreeCash() {
    click(sound.get());
}

}  // namespace convoy
