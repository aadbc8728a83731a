/*
 * Turns requests made on audio sources into backend calls, and combines the volume settings into
 * the one master volume the backend receives. An AudioSource keeps its own playing, volume and
 * pitch state and reaches the backend through the engine's AudioService. The service holds the
 * game's volume, the player's mix and the foreground flag, and sends the result again when they
 * are set. The recording backend stores requests instead of making sound.
 */
#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace convoy {

void RecordingAudioBackend::play(const AudioSource& source, const AudioClip& clip, bool one_shot) {
    // The master volume is stored with the event, so audible() still judges it correctly after
    // later volume changes.
    events_.push_back(
        {one_shot ? Event::Kind::kOneShot : Event::Kind::kPlay, source.object().name(), clip.name, volume_});
}

void RecordingAudioBackend::stop(const AudioSource& source) {
    events_.push_back({Event::Kind::kStop, source.object().name(), "", volume_});
}

void RecordingAudioBackend::set_source_volume(const AudioSource& source, float volume) {
    source_volumes_[source.object().name()] = volume;
}

float RecordingAudioBackend::source_volume(const std::string& source) const {
    auto it = source_volumes_.find(source);
    return it == source_volumes_.end() ? 1.0F : it->second;
}

void RecordingAudioBackend::set_source_pitch(const AudioSource& source, float pitch) {
    source_pitches_[source.object().name()] = pitch;
}

float RecordingAudioBackend::source_pitch(const std::string& source) const {
    auto it = source_pitches_.find(source);
    return it == source_pitches_.end() ? 1.0F : it->second;
}

void RecordingAudioBackend::set_master_volume(float volume) {
    volume_ = volume;
    events_.push_back({Event::Kind::kVolume, "", "", volume_});
}

void RecordingAudioBackend::set_group_volumes(float music, float effects) {
    music_ = music;
    effects_ = effects;
}

AudioService::AudioService(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

namespace {
float unit(float v) {
    // NaN is tested first because std::clamp would let it through.
    return std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F);
}
}  // namespace

void AudioService::set_master_volume(float volume) {
    master_volume_ = unit(volume);
    send_master();
}

void AudioService::set_mix(const AudioMix& mix) {
    mix_ = AudioMix{unit(mix.master), unit(mix.music), unit(mix.effects)};
    send_master();
    backend_->set_group_volumes(mix_.music, mix_.effects);
}

void AudioService::set_foreground(bool foreground) {
    if (foreground_ != foreground) {
        foreground_ = foreground;
        send_master();
    }
}

void AudioService::send_master() {
    // Game volume 0.5 and player volume 0.8 send 0.4. The background sends 0 but leaves both
    // stored, so returning to the foreground restores 0.4.
    backend_->set_master_volume(foreground_ ? master_volume_ * mix_.master : 0.0F);
}

void AudioService::set_backend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    // The new backend has not heard the current volumes yet; it must not be null, as it is called
    // at once.
    send_master();
    backend_->set_group_volumes(mix_.music, mix_.effects);
}

void AudioSource::play() {
    playing_ = true;
    if (clip) {
        engine().audio().backend().play(*this, *clip, false);
    }
}

void AudioSource::stop() {
    playing_ = false;
    engine().audio().backend().stop(*this);
}

void AudioSource::play_one_shot(const AudioClipPtr& one) {
    if (one) {
        engine().audio().backend().play(*this, *one, true);
    }
}

void AudioSource::set_volume(float volume) {
    const float clamped = std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F);
    // Compared after clamping: 1.5 on a source already at 1 sends nothing.
    if (clamped == volume_) {
        return;
    }
    volume_ = clamped;
    engine().audio().backend().set_source_volume(*this, volume_);
}

void AudioSource::set_pitch(float pitch) {
    // 5 becomes 4 and 0.1 becomes 0.25.
    const float clamped = std::isnan(pitch) ? 1.0F : std::clamp(pitch, kMinPitch, kMaxPitch);
    if (clamped == pitch_) {
        return;
    }
    pitch_ = clamped;
    engine().audio().backend().set_source_pitch(*this, pitch_);
}

void AudioSource::on_disable() {
    // An idle source sends no stop request when disabled.
    if (playing_) {
        stop();
    }
}

}  // namespace convoy
