#pragma once

#include <optional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;
class SoundManager;
class UiText;

// What vehicleSelection and vehicleSelectionW share: one vehicle shown at a time, stepped
// through in a ring, bought with cash and chosen for the level screen. The two final
// components differ only where Variant says so.
class VehicleSelectionBase : public Component {
public:
    // Holder whose children are the vehicles, in index order; its child count is the
    // vehicle count.
    Ref<SceneObject> vehicle;
    // Shown while the shown vehicle is not owned.
    Ref<SceneObject> vehiclelock;
    // Shown while the shown vehicle is owned.
    Ref<SceneObject> startNextButton;
    // Shown while the shown vehicle is not owned.
    Ref<SceneObject> Buybtn;
    Ref<UiText> vehicleprice;
    // Price of each vehicle, by index (cash units).
    std::vector<int> vehicleprices;
    Ref<UiText> cashtext;
    // The locked-vehicle dialog: its own image is a backdrop, its first child the box.
    Ref<SceneObject> lockedDialoge;
    // The not-enough-cash dialog.
    Ref<SceneObject> locked_Dialogue;
    Ref<SoundManager> sound;

    // Opens on the stored vehicle; the first vehicle is always owned.
    void start() override;

    void CycleSelect(int temp);
    void NextVehicle(SceneObject& obj);
    void PrevVehicle(SceneObject& obj);
    void BuyBtn(SceneObject& obj);
    void Locked(SceneObject& obj);
    void lockedOKBtn(SceneObject& obj);
    void okLockButton();
    void ButtonReleased(SceneObject& btn);
    // current + 1, only while the shown vehicle is owned (the lock badge is hidden).
    void Play(SceneObject& obj);
    // current - 1.
    void Back(SceneObject& obj);
    void GetFreeCash();

    // The step index: the vehicle that the step buttons treat as shown.
    [[nodiscard]] int step_index() const { return vehiclecount; }

protected:
    enum class Variant { kPlain, kWide };
    explicit VehicleSelectionBase(Variant variant) : variant_(variant) {}
    // CycleSelect's part for the variant's own holders (properties panels, name markers):
    // entry `temp` shown, every other hidden. The plain variant has none.
    virtual void cycle_extras(int temp) { (void)temp; }

private:
    [[nodiscard]] int vehicle_count() const;
    void step(SceneObject& obj, int direction);
    void show_vehicle(int index, bool shown) const;
    void lock_display();
    void show_cash();
    // The price of vehicle `index`; none (logged) when the price list has no entry for it.
    [[nodiscard]] std::optional<int> price_of(int index) const;

    Variant variant_;
    int vehiclecount = 0;
    bool isSceneLoad = false;
};

}  // namespace convoy
