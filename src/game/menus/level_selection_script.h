#pragma once

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/component.h"

namespace convoy {

class SceneObject;
class SoundManager;

// The level selection (screen 3 on the challenge road): hides the lock overlays of the
// open slots, stores the chosen level and moves on towards the level screen. With
// isOffroadMode the chosen level goes to "levelnoOffroad" and BackClicked moves back two
// screens instead of one.
class LevelSelectionScript final : public Component {
public:
    // One lock overlay per level slot, in slot order.
    std::vector<Ref<SceneObject>> levelsLock;
    Ref<SoundManager> sound;
    Ref<SceneObject> loading;
    Ref<SceneObject> lockDialog;
    bool isOffroadMode = false;

    // The lock display, "levelno" 0 turned into 1, and an interstitial on every arrival.
    void start() override;
    // The back key: current - 1 (in both variants).
    void update() override;

    void LevelSelect(int levelnum);
    void selectNextButton();
    // Moves to current + the stored "levelno".
    void Start(SceneObject& obj);
    void LockClicked();
    void LockDialogeOkBtn(SceneObject& obj);
    void BackClicked(SceneObject& obj);
    void ButtonReleased(SceneObject& obj);
    // Opens `link` with the desktop's default handler (http, https and market links only).
    void otherLink(const std::string& link);

private:
    void lock_display();
};

}  // namespace convoy
