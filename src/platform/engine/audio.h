#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace convoy {

class AudioSource;

// What a source plays, for the player's volumes: the music, or the effects (everything else).
enum class AudioGroup { kEffects, kMusic };

// A sound asset. Clips are immutable and shared (std::shared_ptr) between the layout that
// made them and every source that plays them.
struct AudioClip {
    std::string name;
    double length_seconds = 1.0;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The engine voices that a clip's name may carry ("engine idling tanker"): the backend's
// synthesiser gives each its own firing rate, harmonics and roughness, and the vehicles'
// content names one of them per vehicle.
inline constexpr std::array<std::string_view, 5> kEngineVoices{"tanker", "6x6", "humvee", "jeep", "truck"};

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
    // The player's music and effects volumes (0..1): a source of a group plays at its own
    // volume times its group's, from now on and for what it plays already.
    virtual void set_group_volumes(float music, float effects) = 0;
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
    void set_group_volumes(float music, float effects) override;
    [[nodiscard]] const std::vector<Event>& events() const { return events_; }
    // The volume last sent for the group and for everything (the master volume in force).
    [[nodiscard]] float group_volume(AudioGroup group) const {
        return group == AudioGroup::kMusic ? music_ : effects_;
    }
    [[nodiscard]] float master_volume_sent() const { return volume_; }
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
    float music_ = 1.0F;
    float effects_ = 1.0F;
};

// The player's volumes (the settings screen's), 0 silent to 1 full each.
struct AudioMix {
    float master = 1.0F;
    float music = 1.0F;
    float effects = 1.0F;
};

// The application's audio: the master volume (kept across screen loads) and the backend.
// What the backend hears as its master volume is the game's master volume (the sound
// service's mute switch) times the player's master volume, and nothing while the window
// is in the background: the game's mute works on top of the player's volumes.
class AudioService {
public:
    explicit AudioService(std::unique_ptr<AudioBackend> backend);
    // The game's master volume (the platform's global volume of the game's rules).
    [[nodiscard]] float master_volume() const { return master_volume_; }
    // Clamped to 0..1.
    void set_master_volume(float volume);
    // The player's volumes, each clamped to 0..1.
    void set_mix(const AudioMix& mix);
    [[nodiscard]] const AudioMix& mix() const { return mix_; }
    // False silences everything until it is true again (the window lost the focus).
    void set_foreground(bool foreground);
    [[nodiscard]] AudioBackend& backend() { return *backend_; }
    void set_backend(std::unique_ptr<AudioBackend> backend);

private:
    void send_master();
    std::unique_ptr<AudioBackend> backend_;
    float master_volume_ = 1.0F;
    AudioMix mix_;
    bool foreground_ = true;
};

// Plays its own clip (play/stop) and one-shot clips on an object.
class AudioSource final : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    AudioGroup group = AudioGroup::kEffects;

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
