#pragma once

#include <cstdint>

namespace convoy {

class Engine;
class SceneObject;
class SoundManager;
enum class Ads_Network : std::int32_t;
enum class AdPlacement;

// The build's screen list along the challenge road. Only the start-up screen and the main
// menu are fixed positions that code names; every other move of the menus is relative to
// the screen that is current when the move is made (current + offset), and these indices
// are where those moves land when the layouts are arranged as the road implies.
namespace screen_index {
inline constexpr int kStartUp = 0;
inline constexpr int kMainMenu = 1;
inline constexpr int kModeSelection = 2;
inline constexpr int kLevelSelection = 3;
inline constexpr int kVehicleSelection = 4;
inline constexpr int kLevelScreen = 5;
}  // namespace screen_index

// Requests the screen at current + `offset`, loaded at the end of this frame. The request
// is refused (with a log line, the current screen stays) when the target is not in the
// screen list, including a sum that does not fit an index at all. Returns whether the
// request was taken.
bool move_screen(Engine& engine, long long offset);

// The menus' button press convention: the pressed handler scales the pressed button to
// 0.8, the released handler back to 1 (uniform scale).
void scale_pressed(SceneObject& button);
void scale_released(SceneObject& button);

// The click sound of a menu screen; nothing when the screen has no sound manager wired.
void click(SoundManager* sound);

// Asks the ad layer for an interstitial, preceded by the loading splash, with a first and
// a second choice of network; `placement` names the menu it is asked from.
void show_interstitial(Ads_Network first, Ads_Network second, AdPlacement placement);

// The next menu screen opens without the interstitial of its arrival: set on the way out of
// a level screen that could not play the stored level (the player never played, so no
// break is due). take_skip_arrival_ad() answers once, for the screen that starts next.
void skip_next_arrival_ad(Engine& engine);
[[nodiscard]] bool take_skip_arrival_ad(Engine& engine);

}  // namespace convoy
