#include "game/driving/sound_manager.h"

#include "platform/engine/engine.h"

namespace convoy {

void SoundManager::play_once(const AudioClipPtr& clip) {
    if (AudioSource* source = rccCam.get()) {
        source->play_one_shot(clip);
    }
}

void SoundManager::ButtonClickSound() {
    play_once(click_sound);
}

void SoundManager::CheckPointPickSound() {
    play_once(PickSound);
}

void SoundManager::playHornSound() {
    play_once(hornSound);
}

void SoundManager::muteSound() {
    if (AudioSource* music = Background.get()) {
        music->stop();
    }
    if (AudioSource* source = rccCam.get()) {
        source->stop();
    }
    engine().audio().set_master_volume(0.0F);
}

void SoundManager::start() {
    // A screen's march plays from its first frame; the one of the screen before fades out
    // as its source goes with that screen, so one crossfades into the other.
    if (AudioSource* music = Background.get(); music != nullptr && !music->is_playing()) {
        music->play();
    }
}

void SoundManager::onSound() {
    if (AudioSource* music = Background.get()) {
        music->play();
    }
    if (AudioSource* source = rccCam.get()) {
        source->play();
    }
    // Emptied first so that repeated calls don't pile up listeners from earlier ones.
    mute_sound.clear();
    for (AudioListener* listener : engine().find_components<AudioListener>()) {
        mute_sound.emplace_back(listener);
        listener->set_enabled(true);
    }
    engine().audio().set_master_volume(1.0F);
}

}  // namespace convoy
