#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class Animation;
class SceneObject;
class SoundManager;

// The main menu (screen 1): play, more apps, rate us, privacy, the exit dialog and the
// splash panel. The back key shows and hides the exit dialog.
class MainMenuScipt final : public Component {
public:
    Ref<SoundManager> sound;
    Ref<SceneObject> splash_screen;
    Ref<SceneObject> exitDialogue;
    // Filled by allAnim (valid until the next allAnim or the end of the screen).
    std::vector<Ref<Animation>> all_anim;

    // True from the start of a run (each new Engine) until the first showSplashScreen.
    static bool is_splash_screen;

    // Time runs and the screen is audible again (a level may have been left paused and
    // muted); the banner is asked for 0.5 s of game time later.
    void start() override;
    // The back key: hides a shown exit dialog, else shows it, asking for one interstitial
    // per visit of the menu at most.
    void update() override;

    // Scheduled by name from start.
    void showBanner();
    void showSplashScreen();
    void buttonUnPress(SceneObject& obj);
    void PlayClicked(SceneObject& obj);
    void MoreApps(SceneObject& obj);
    void feedBack(SceneObject& obj);
    void allAnim();
    void exitDialogueMethod();
    void exitYes();
    void exitNo();
    void openprivacy();

    // Whether the back key has already asked for an interstitial on this visit.
    [[nodiscard]] bool exit_ads_once() const { return exitAdsOnce; }

private:
    bool exitAdsOnce = false;
};

}  // namespace convoy
