#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace convoy {

class AudioSource;

// A sound asset. Clips are immutable and shared (std::shared_ptr) between the layout that
// made them and every source that plays them.
struct AudioClip {
    std::string name;
    double length_seconds = 1.0;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Where sound goes. The engine holds one; the window front end plugs in a mixer.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `source` starts its own clip from the beginning (one_shot false) or plays `clip` once
    // over whatever it plays (one_shot true).
    virtual void play(const AudioSource& source, const AudioClip& clip, bool one_shot) = 0;
    virtual void stop(const AudioSource& source) = 0;
    // The source's own volume changed (AudioSource::volume(), 0..1); it applies to what the
    // source plays from now on and to its clip already playing.
    virtual void set_source_volume(const AudioSource& source, float volume) = 0;
    // The source's own pitch changed (AudioSource::pitch(), a playback rate: 2 plays its
    // looping clip an octave higher and twice as fast); it applies to its looping clip from
    // now on, also to one already playing. A backend that cannot change pitch ignores it.
    virtual void set_source_pitch(const AudioSource& source, float pitch) {
        (void)source;
        (void)pitch;
    }
    // 0 silent to 1 full.
    virtual void set_master_volume(float volume) = 0;
};

// Keeps every request, with the master volume in force, so tests can tell what was heard.
class RecordingAudioBackend final : public AudioBackend {
public:
    struct Event {
        enum class Kind { kPlay, kOneShot, kStop, kVolume };
        Kind kind = Kind::kPlay;
        std::string source;  // the source's object name
        std::string clip;
        float master_volume = 1.0F;
        // True when the sound could be heard: a play or one-shot at a volume above 0.
        [[nodiscard]] bool audible() const {
            return (kind == Kind::kPlay || kind == Kind::kOneShot) && master_volume > 0.0F;
        }
    };
    void play(const AudioSource& source, const AudioClip& clip, bool one_shot) override;
    void stop(const AudioSource& source) override;
    void set_source_volume(const AudioSource& source, float volume) override;
    void set_source_pitch(const AudioSource& source, float pitch) override;
    void set_master_volume(float volume) override;
    [[nodiscard]] const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // The last volume set on the source of the object named `source` (1 when none was set).
    // Volume changes are kept here rather than in events(): a source may change it every
    // frame.
    [[nodiscard]] float source_volume(const std::string& source) const;
    // Likewise the last pitch (1 when none was set).
    [[nodiscard]] float source_pitch(const std::string& source) const;

private:
    std::vector<Event> events_;
    std::map<std::string, float> source_volumes_;
    std::map<std::string, float> source_pitches_;
    float volume_ = 1.0F;
};

// The application's audio: the master volume (kept across screen loads) and the backend.
class AudioService {
public:
    explicit AudioService(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] float master_volume() const { return master_volume_; }
    // Clamped to 0..1.
    void set_master_volume(float volume);
    [[nodiscard]] AudioBackend& backend() { return *backend_; }
    void set_backend(std::unique_ptr<AudioBackend> backend);

private:
    std::unique_ptr<AudioBackend> backend_;
    float master_volume_ = 1.0F;
};

// Plays its own clip (play/stop) and one-shot clips on an object.
class AudioSource final : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;

    // Starts `clip` from its beginning.
    void play();
    void stop();
    // Plays `one` once over whatever the source plays.
    void play_one_shot(const AudioClipPtr& one);
    // The source's own volume, 0 silent to 1 full (clamped), under the master volume.
    [[nodiscard]] float volume() const { return volume_; }
    void set_volume(float volume);
    // The rate its own (looping) clip plays at: 1 as made, 2 an octave higher (clamped to
    // kMinPitch..kMaxPitch, NaN plays as made).
    static constexpr float kMinPitch = 0.25F;
    static constexpr float kMaxPitch = 4.0F;
    [[nodiscard]] float pitch() const { return pitch_; }
    void set_pitch(float pitch);
    // True between play() and stop() (one-shots do not count).
    [[nodiscard]] bool is_playing() const { return playing_; }
    void on_disable() override;

private:
    bool playing_ = false;
    float volume_ = 1.0F;
    float pitch_ = 1.0F;
};

// Marks the object that hears the scene (normally the camera).
class AudioListener final : public Component {};

}  // namespace convoy
