#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/audio.h"
#include "platform/engine/component.h"

namespace convoy {

// The sound service of a screen: click, checkpoint and horn sounds on one source, and
// muting the whole screen through the master volume.
class SoundManager final : public Component {
public:
    AudioClipPtr hornSound;
    AudioClipPtr click_sound;
    AudioClipPtr PickSound;
    Ref<AudioSource> Background;
    // Plays the three clips once each time they are asked for; started and stopped with
    // the screen's sound.
    Ref<AudioSource> rccCam;

    void ButtonClickSound();
    void CheckPointPickSound();
    void playHornSound();
    // Stops the music and rccCam and sets the master volume to 0.
    void muteSound();
    // Restarts the music and rccCam from the beginning, enables every audio listener of
    // the screen and sets the master volume to 1.
    void onSound();

    // The screen's music starts as the screen does (the player's music volume applies as it
    // plays); the master volume stays as the screen before left it.
    void start() override;

    // The listeners found by the last onSound (valid until the next one).
    [[nodiscard]] const std::vector<Ref<AudioListener>>& listeners() const { return mute_sound; }

private:
    void play_once(const AudioClipPtr& clip);
    std::vector<Ref<AudioListener>> mute_sound;
};

}  // namespace convoy
