#include "game/menus/screen_flow.h"

#include <limits>
#include <string>

#include "ads/mediation/ads_manager.h"
#include "game/driving/sound_manager.h"
#include "platform/engine/engine.h"

namespace convoy {

namespace {
constexpr float kPressedScale = 0.8F;
}  // namespace

bool move_screen(Engine& engine, long long offset) {
    ScreenList& screens = engine.screens();
    long long target = static_cast<long long>(screens.current()) + offset;
    // The level selection moves by a stored level number, which may hold anything.
    if (target < std::numeric_limits<int>::min() || target > std::numeric_limits<int>::max()) {
        engine.log().write("screen load refused: index " + std::to_string(target) +
                           " is not in the screen list (0 to " + std::to_string(screens.size() - 1) +
                           "); staying on screen " + std::to_string(screens.current()));
        return false;
    }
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

void show_interstitial(Ads_Network first, Ads_Network second) {
    if (AdsManager* ads = AdsManager::instance()) {
        ads->ShowInterstitial(first, second, true);
    }
}

}  // namespace convoy
