/*
 * Holds the helpers the menu screens share: relative screen moves, the button press effect, the
 * click sound and interstitial requests. They keep no state of their own except the arrival skip,
 * which lives in the engine's services so that one screen can set it and the next can take it.
 */
#include "game/menus/screen_flow.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "ads/mediation/ads_manager.h"
#include "game/driving/sound_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

namespace {
constexpr float kPressedScale = 0.8F;
}  // namespace

bool move_screen(Engine& engine, long long offset) {
    ScreenList& screens = engine.screens();
    // Summed in long long so that a large stored number cannot overflow: from screen 3, an offset
    // of 2147483647 gives 2147483650, which is refused below instead of being narrowed to a wrong
    // index.
    long long target = static_cast<long long>(screens.current()) + offset;
    // The level selection moves by a stored level number, which may hold anything.
    if (target < std::numeric_limits<int>::min() || target > std::numeric_limits<int>::max()) {
        engine.log().write("screen load refused: index " + std::to_string(target) +
                           " is not in the screen list (0 to " + std::to_string(screens.size() - 1) +
                           "); staying on screen " + std::to_string(screens.current()));
        return false;
    }
    // Only the fit into an int is settled here; whether the index is in the list is left to load.
    return screens.load(static_cast<int>(target));
}

void scale_pressed(SceneObject& button) {
    button.set_local_scale(glm::vec3{kPressedScale});
}

void scale_released(SceneObject& button) {
    button.set_local_scale(glm::vec3{1.0F});
}

void click(SoundManager* sound) {
    if (sound != nullptr) {
        sound->ButtonClickSound();
    }
}

namespace {
// The engine service behind skip_next_arrival_ad(): it outlives the screen that sets it.
struct ArrivalAdSkip {
    bool next = false;
};
}  // namespace

void skip_next_arrival_ad(Engine& engine) {
    ArrivalAdSkip* skip = engine.services().find<ArrivalAdSkip>();
    // Created on first use and then reused. Setting it twice before an arrival still skips only
    // one ad, since it is a flag and not a count.
    if (skip == nullptr) {
        skip = &engine.services().set(std::make_unique<ArrivalAdSkip>());
    }
    skip->next = true;
}

bool take_skip_arrival_ad(Engine& engine) {
    ArrivalAdSkip* skip = engine.services().find<ArrivalAdSkip>();
    // Reads and clears in one step: after one skip request the first call returns true and the
    // second false. If no skip was ever requested, nothing is created and the answer is false.
    return skip != nullptr && std::exchange(skip->next, false);
}

void show_interstitial(Ads_Network first, Ads_Network second, AdPlacement placement) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowInterstitial(first, second, true, placement);
    }
}

}  // namespace convoy
