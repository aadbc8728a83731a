#include "platform/audio/sdl_audio_backend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/clip_synth.h"
#include "platform/core/debug_log.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace {

// The mixer always runs in this format (SDL converts to whatever the device wants), so
// clips are made for it once and the meter can read its output as it is.
constexpr int kSampleRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
constexpr int kSourceChannels = 16;  // reserved: one per playing source
constexpr int kTotalChannels = 48;   // the rest take one-shots
constexpr int kMusicFadeMs = 1500;   // music fades in as it starts and out as it stops
constexpr std::size_t kRecentSamples = 16384;

// A source's looping clip, played at the source's pitch: the channel plays silence and
// this voice writes the clip over it, stepping through it `pitch` samples per sample.
struct Voice {
    std::atomic<float> pitch{1.0F};
    // Set while the channel is halted; read on the mixer's thread while it plays.
    const std::int16_t* samples = nullptr;
    std::size_t length = 0;
    double position = 0.0;  // the mixer's thread's own

    static void render(int /*channel*/, void* stream, int length_bytes, void* self) {
        auto* voice = static_cast<Voice*>(self);
        if (voice->samples == nullptr || voice->length == 0 || length_bytes <= 0) {
            return;
        }
        const double step = voice->pitch.load();
        const auto frames = static_cast<std::size_t>(length_bytes) / (sizeof(std::int16_t) * kChannels);
        const auto length = static_cast<double>(voice->length);
        auto* out = static_cast<std::uint8_t*>(stream);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto k = static_cast<std::size_t>(voice->position);
            const double frac = voice->position - static_cast<double>(k);
            const double a = voice->samples[k % voice->length];
            const double b = voice->samples[(k + 1) % voice->length];
            const auto sample = static_cast<std::int16_t>(std::lround(a + (b - a) * frac));
            for (int c = 0; c < kChannels; ++c) {
                std::memcpy(out + (i * kChannels + static_cast<std::size_t>(c)) * sizeof(sample), &sample,
                            sizeof(sample));
            }
            voice->position += step;
            if (voice->position >= length) {
                voice->position = std::fmod(voice->position, length);
            }
        }
    }
};

}  // namespace

struct SdlAudioBackend::Impl {
    struct Sound {
        std::vector<Uint8> data;  // in the mixer's format (kFormat); the chunk points into it
        Mix_Chunk* chunk = nullptr;
        std::vector<std::int16_t> mono;  // as made, for the voices
    };

    DebugLog& log;
    bool subsystem = false;
    bool open = false;
    std::map<std::string, Sound> sounds;
    std::map<unsigned long long, int> source_channel;  // object id -> reserved channel
    // The player's volume of each group (music, effects), read on the mixer's thread by the
    // gain effect that every playing channel carries (so that a change reaches what plays
    // already, faded in or not, without touching the channels' own volumes).
    std::array<std::atomic<float>, 2> group_gain{1.0F, 1.0F};
    std::atomic<float>& gain_of(AudioGroup group) { return group_gain[group == AudioGroup::kMusic ? 0 : 1]; }
    // Runs on the mixer's thread on each buffer of a channel, after the channel's own effects.
    static void apply_gain(int /*channel*/, void* stream, int length, void* gain) {
        const float g = static_cast<std::atomic<float>*>(gain)->load();
        if (g >= 1.0F) {
            return;
        }
        auto* samples = static_cast<std::int16_t*>(stream);
        const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] = static_cast<std::int16_t>(static_cast<float>(samples[i]) * g);
        }
    }
    void add_gain(int channel, AudioGroup group) {
        Mix_RegisterEffect(channel, &Impl::apply_gain, nullptr, &gain_of(group));
    }
    int next_channel = 0;
    int volume = MIX_MAX_VOLUME;
    std::vector<std::string> made;
    std::atomic<int> heard{0};  // written on the mixer's thread
    std::atomic<long long> buffers{0};
    std::array<Voice, kSourceChannels> voices;
    std::array<bool, kSourceChannels> music{};  // the channel plays music (it fades out)
    std::vector<Uint8> silence;
    Mix_Chunk* silent = nullptr;
    mutable std::mutex recent_lock;
    std::vector<std::int16_t> recent = std::vector<std::int16_t>(kRecentSamples, 0);
    std::size_t recent_at = 0;

    explicit Impl(DebugLog& l) : log(l) {}

    // Runs on the mixer's thread after each buffer is mixed.
    static void meter(void* self, Uint8* stream, int length) {
        auto* impl = static_cast<Impl*>(self);
        impl->buffers.fetch_add(1);
        if (length <= 0) {
            return;
        }
        int peak = 0;
        const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
        for (std::size_t i = 0; i < count; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, stream + i * sizeof(std::int16_t), sizeof(sample));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        int seen = impl->heard.load();
        while (peak > seen && !impl->heard.compare_exchange_weak(seen, peak)) {
        }
        const std::lock_guard<std::mutex> hold(impl->recent_lock);
        for (std::size_t i = 0; i < count; i += kChannels) {
            std::memcpy(&impl->recent[impl->recent_at], stream + i * sizeof(std::int16_t),
                        sizeof(std::int16_t));
            impl->recent_at = (impl->recent_at + 1) % impl->recent.size();
        }
    }

    bool try_open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        subsystem = true;
        // No format changes allowed: the mixer's format is the one asked for.
        if (Mix_OpenAudioDevice(kSampleRate, kFormat, kChannels, 1024, nullptr, 0) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
            return false;
        }
        return true;
    }

    void start() {
        if (!try_open()) {
            const std::string first = SDL_GetError();
            // No sound device (a server, a container): mix into SDL's dummy driver so that
            // the game runs the same way, only unheard.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            const bool dummy = try_open();
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (!dummy) {
                log.write("audio: no sound device and no dummy driver (" + first + "); running silent");
                return;
            }
            log.write("audio: no sound device (" + first + "); mixing into the dummy driver");
        }
        open = true;
        Mix_AllocateChannels(kTotalChannels);
        Mix_ReserveChannels(kSourceChannels);
        Mix_MasterVolume(volume);
        Mix_SetPostMix(&Impl::meter, this);
        silence.assign(4096U * kChannels * sizeof(std::int16_t), 0);
        silent = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
    }

    ~Impl() {
        if (open) {
            Mix_SetPostMix(nullptr, nullptr);
            Mix_HaltChannel(-1);
            for (auto& [name, sound] : sounds) {
                Mix_FreeChunk(sound.chunk);
            }
            Mix_FreeChunk(silent);
            Mix_CloseAudio();
        }
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Sound* sound_for(const std::string& name) {
        if (chunk_for(name) == nullptr) {
            return nullptr;
        }
        return &sounds.at(name);
    }

    Mix_Chunk* chunk_for(const std::string& name) {
        auto it = sounds.find(name);
        if (it != sounds.end()) {
            return it->second.chunk;
        }
        std::vector<std::int16_t> mono = synthesize_clip(name, kSampleRate);
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, kFormat, 1, kSampleRate, kFormat, kChannels, kSampleRate) < 0) {
            log.write("audio: cannot convert clip \"" + name + "\": " + SDL_GetError());
            return nullptr;
        }
        const auto bytes = static_cast<int>(mono.size() * sizeof(std::int16_t));
        Sound sound;
        sound.mono = mono;
        sound.data.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(sound.data.data(), mono.data(), static_cast<std::size_t>(bytes));
        cvt.buf = sound.data.data();
        cvt.len = bytes;
        if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
            log.write("audio: cannot convert clip \"" + name + "\": " + SDL_GetError());
            return nullptr;
        }
        const auto length = cvt.needed != 0 ? cvt.len_cvt : bytes;
        sound.data.resize(static_cast<std::size_t>(length));
        sound.chunk = Mix_QuickLoad_RAW(sound.data.data(), static_cast<Uint32>(sound.data.size()));
        if (sound.chunk == nullptr) {
            return nullptr;
        }
        Mix_Chunk* chunk = sound.chunk;
        sounds.emplace(name, std::move(sound));
        made.push_back(name);
        return chunk;
    }

    int channel_of(unsigned long long source) {
        auto it = source_channel.find(source);
        if (it != source_channel.end()) {
            return it->second;
        }
        // Reserved channels are handed out in turn; with more playing sources than
        // channels the oldest one gives its channel up.
        const int channel = next_channel;
        next_channel = (next_channel + 1) % kSourceChannels;
        std::erase_if(source_channel, [channel](const auto& entry) { return entry.second == channel; });
        source_channel[source] = channel;
        return channel;
    }
};

SdlAudioBackend::SdlAudioBackend(DebugLog& log) : impl_(std::make_unique<Impl>(log)) {
    impl_->start();
}

SdlAudioBackend::~SdlAudioBackend() = default;

bool SdlAudioBackend::mixing() const {
    return impl_->open;
}

std::vector<std::string> SdlAudioBackend::clips_made() const {
    return impl_->made;
}

int SdlAudioBackend::clip_peak(const std::string& name) const {
    auto it = impl_->sounds.find(name);
    if (it == impl_->sounds.end()) {
        return 0;
    }
    const std::vector<Uint8>& data = it->second.data;
    int peak = 0;
    for (std::size_t i = 0; i + 1 < data.size(); i += sizeof(std::int16_t)) {
        std::int16_t sample = 0;
        std::memcpy(&sample, data.data() + i, sizeof(sample));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

int SdlAudioBackend::heard_peak() const {
    return impl_->heard.load();
}

long long SdlAudioBackend::buffers_mixed() const {
    return impl_->buffers.load();
}

void SdlAudioBackend::reset_heard() {
    impl_->heard.store(0);
}

void SdlAudioBackend::play(const AudioSource& source, const AudioClip& clip, bool one_shot) {
    if (!impl_->open) {
        return;
    }
    Mix_Chunk* chunk = impl_->chunk_for(clip.name);
    if (chunk == nullptr) {
        return;
    }
    // Channels keep the volume they were last given, so each play sets the source's own.
    const int level = mixer_volume(source.volume());
    if (one_shot) {
        const int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel >= 0) {
            Mix_Volume(channel, level);
            impl_->add_gain(channel, source.group);
        }
        return;
    }
    const int channel = impl_->channel_of(source.object().id());
    Mix_HaltChannel(channel);
    Mix_Volume(channel, level);
    const bool music = clip_kind(clip.name) == ClipKind::kMusic;
    impl_->music[static_cast<std::size_t>(channel)] = music;
    if (!source.loop || impl_->silent == nullptr) {
        if (Mix_PlayChannel(channel, chunk, source.loop ? -1 : 0) >= 0) {
            impl_->add_gain(channel, source.group);
        }
        return;
    }
    // Halted, the channel's voice is free to be set up for the new clip.
    const Impl::Sound& sound = *impl_->sound_for(clip.name);
    Voice& voice = impl_->voices[static_cast<std::size_t>(channel)];
    voice.samples = sound.mono.data();
    voice.length = sound.mono.size();
    voice.position = 0.0;
    voice.pitch.store(source.pitch());
    const int played = music ? Mix_FadeInChannel(channel, impl_->silent, -1, kMusicFadeMs)
                             : Mix_PlayChannel(channel, impl_->silent, -1);
    if (played >= 0) {
        Mix_RegisterEffect(channel, &Voice::render, nullptr, &voice);
        impl_->add_gain(channel, source.group);
    }
}

void SdlAudioBackend::set_source_pitch(const AudioSource& source, float pitch) {
    if (!impl_->open) {
        return;
    }
    auto it = impl_->source_channel.find(source.object().id());
    if (it != impl_->source_channel.end()) {
        impl_->voices[static_cast<std::size_t>(it->second)].pitch.store(pitch);
    }
}

std::vector<std::int16_t> SdlAudioBackend::recent_output(std::size_t count) const {
    const std::lock_guard<std::mutex> hold(impl_->recent_lock);
    const std::size_t n = std::min(count, impl_->recent.size());
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = impl_->recent[(impl_->recent_at + impl_->recent.size() - n + i) % impl_->recent.size()];
    }
    return out;
}

void SdlAudioBackend::set_source_volume(const AudioSource& source, float volume) {
    if (!impl_->open) {
        return;
    }
    auto it = impl_->source_channel.find(source.object().id());
    if (it != impl_->source_channel.end()) {
        Mix_Volume(it->second, mixer_volume(volume));
    }
}

void SdlAudioBackend::set_group_volumes(float music, float effects) {
    impl_->gain_of(AudioGroup::kMusic).store(std::clamp(music, 0.0F, 1.0F));
    impl_->gain_of(AudioGroup::kEffects).store(std::clamp(effects, 0.0F, 1.0F));
}

void SdlAudioBackend::stop(const AudioSource& source) {
    if (!impl_->open) {
        return;
    }
    auto it = impl_->source_channel.find(source.object().id());
    if (it != impl_->source_channel.end()) {
        // Music fades out under the next screen's, which fades in.
        if (impl_->music[static_cast<std::size_t>(it->second)]) {
            Mix_FadeOutChannel(it->second, kMusicFadeMs);
        } else {
            Mix_HaltChannel(it->second);
        }
        impl_->source_channel.erase(it);
    }
}

void SdlAudioBackend::set_master_volume(float volume) {
    impl_->volume = mixer_volume(volume);
    if (impl_->open) {
        Mix_MasterVolume(impl_->volume);
    }
}

}  // namespace convoy
