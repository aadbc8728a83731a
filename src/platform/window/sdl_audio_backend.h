#pragma once

#include <memory>

#include "platform/audio.h"

namespace convoy {

class DebugLog;

// Plays the engine's audio through SDL_mixer, with clips made by synthesize_clip() from
// their names (made once per name and kept). Each source plays its own clip on a channel of
// its own (a new play() restarts it; AudioSource::loop loops it); one-shots go to any free
// channel over it. The master volume applies to everything at once.
//
// Without a usable audio device it falls back to SDL's "dummy" driver (sound is mixed and
// dropped), and if even that fails it stays silent; either way it logs one line and every
// call still works.
class SdlAudioBackend final : public AudioBackend {
public:
    // `log` must outlive the backend.
    explicit SdlAudioBackend(DebugLog& log);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void play(const AudioSource& source, const AudioClip& clip, bool one_shot) override;
    void stop(const AudioSource& source) override;
    void set_master_volume(float volume) override;

    // True when a mixer is open (a real device or the dummy driver).
    [[nodiscard]] bool mixing() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy
