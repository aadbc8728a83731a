#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"

namespace convoy {

class DebugLog;

// Plays the engine's audio through SDL_mixer, with clips made by synthesize_clip() from
// their names (made once per name and kept). Each source plays its own clip on a channel of
// its own (a new play() restarts it; AudioSource::loop loops it, at the source's pitch,
// resampled as it plays); one-shots go to any free channel over it, both at the source's own
// volume. Music fades in as it starts and out as it stops, so that one screen's music
// crossfades into the next's. The player's music and effects volumes scale each source's
// sound by its group as it plays. The master volume applies to everything at once.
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
    void set_source_volume(const AudioSource& source, float volume) override;
    void set_source_pitch(const AudioSource& source, float pitch) override;
    void set_master_volume(float volume) override;
    void set_group_volumes(float music, float effects) override;

    // True when a mixer is open (a real device or the dummy driver).
    [[nodiscard]] bool mixing() const;

    // What the backend has made and sent out, so that a silent mixer can be told from one
    // that plays: the names of the clips made so far (in the order first played), the
    // loudest sample of the buffer made for `name` (0 when none was made), and the loudest
    // sample of the mixer's output since the last reset_heard() (after the master volume),
    // and the count of buffers the mixer has put out.
    [[nodiscard]] std::vector<std::string> clips_made() const;
    [[nodiscard]] int clip_peak(const std::string& name) const;
    [[nodiscard]] int heard_peak() const;
    [[nodiscard]] long long buffers_mixed() const;
    void reset_heard();
    // The last `count` samples the mixer put out (its left channel, after the master
    // volume), oldest first; at most 16384.
    [[nodiscard]] std::vector<std::int16_t> recent_output(std::size_t count) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace convoy
