#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace convoy {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

std::string lowered(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// A small deterministic noise source (the same clip sounds the same on every run).
class Noise {
public:
    double next() {
        state_ = state_ * 1664525U + 1013904223U;
        return static_cast<double>(state_ >> 8U) / static_cast<double>(1U << 24U) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 22222U;
};

double envelope(double t, double attack, double length) {
    if (t < attack) {
        return t / attack;
    }
    const double release = std::min(0.05, length * 0.2);
    if (t > length - release) {
        return std::max(0.0, (length - t) / release);
    }
    return 1.0;
}

std::vector<double> click(int rate) {
    const double length = 0.045;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    Noise noise;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double decay = std::exp(-t * 120.0);
        out[i] = decay * (0.55 * std::sin(kTau * 2200.0 * t) + 0.35 * noise.next());
    }
    return out;
}

std::vector<double> pickup(int rate) {
    const double length = 0.42;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two rising notes (A5 then E6), each ringing out like a bell.
        const double first = t < 0.12 ? std::sin(kTau * 880.0 * t) * std::exp(-t * 14.0) : 0.0;
        const double t2 = t - 0.1;
        const double second = t2 > 0.0 ? (std::sin(kTau * 1318.5 * t2) + 0.3 * std::sin(kTau * 2637.0 * t2)) *
                                             std::exp(-t2 * 9.0)
                                       : 0.0;
        out[i] = 0.6 * (first + second) * envelope(t, 0.004, length);
    }
    return out;
}

// An air horn: three reedy tones of a truck's chord, with whole cycles per second so that
// the held note loops; a blast has a quick attack and a short fall.
double air_horn(double t) {
    double v = 0.0;
    for (double f : {220.0, 277.0, 330.0}) {
        for (int h = 1; h <= 9; ++h) {
            // A reed's buzz: every harmonic, the odd ones stronger.
            v += std::sin(kTau * f * h * t + h * 0.9) / (h * (h % 2 == 0 ? 1.8 : 1.0));
        }
    }
    return 0.2 * v;
}

std::vector<double> horn(int rate, bool loop) {
    const double length = loop ? 1.0 : 0.8;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = air_horn(t) * (loop ? 1.0 : envelope(t, 0.03, length));
    }
    return out;
}

struct EngineVoice {
    double firing_hz = 50.0;  // even: its half (the uneven firing's beat) is whole too
    double rolloff = 0.9;     // harmonic h is 1 / (h * rolloff) loud
    double lump = 0.25;       // share of the sound pulsing at half the firing rate
    double rough = 0.15;      // combustion noise, pulsed with the firing
};

// By kEngineVoices' order: the first voice word a name holds picks the voice.
constexpr std::array<EngineVoice, kEngineVoices.size()> kVoices{{
    {38.0, 0.8, 0.2, 0.22},   // tanker: a big, slow diesel with a turbo's hiss
    {42.0, 1.0, 0.4, 0.18},   // 6x6: lumpy and gruff
    {48.0, 0.9, 0.5, 0.12},   // humvee: a V8 diesel's burble
    {64.0, 1.3, 0.15, 0.08},  // jeep: a small petrol four, smooth and higher
    {40.0, 0.85, 0.3, 0.2},   // truck
}};

EngineVoice voice_of(const std::string& lower) {
    for (std::size_t i = 0; i < kEngineVoices.size(); ++i) {
        if (contains(lower, kEngineVoices[i])) {
            return kVoices[i];
        }
    }
    return {};
}

std::vector<double> engine(int rate, const EngineVoice& voice, bool revving) {
    // One second of the engine: firing at the voice's rate with harmonics, a beat at half of
    // it, and combustion noise pulsed with each firing. Every tone has a whole number of
    // cycles per second, so the clip loops seamlessly. Under load (revving) it is brighter
    // and rougher.
    const int n = rate;
    std::vector<double> out(static_cast<std::size_t>(n));
    Noise noise;
    double low = 0.0;
    const int harmonics = revving ? 10 : 6;
    const double rolloff = revving ? voice.rolloff * 0.75 : voice.rolloff;
    const double rough = revving ? voice.rough * 2.2 : voice.rough;
    const double f = voice.firing_hz;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) {
            v += std::sin(kTau * f * h * t + h * 0.7) / (h * rolloff);
        }
        const double beat = 1.0 - voice.lump + voice.lump * (0.5 + 0.5 * std::sin(kTau * f * 0.5 * t));
        // Noise, smoothed a little, loudest just after each firing.
        low += (noise.next() - low) * 0.35;
        const double phase = std::fmod(t * f, 1.0);
        const double puff = std::exp(-phase * 6.0);
        out[static_cast<std::size_t>(i)] = 0.22 * v * beat + rough * low * puff * 1.6;
    }
    return out;
}

std::vector<double> tyres(int rate) {
    // One second of tyres on gravel: a low rumble and stones crunching and flicked away.
    const int n = rate;
    std::vector<double> out(static_cast<std::size_t>(n));
    Noise noise;
    double rumble = 0.0;
    double crunch = 0.0;
    double grain = 0.0;
    for (int i = 0; i < n; ++i) {
        rumble += (noise.next() - rumble) * 0.02;
        const double r = noise.next();
        if (r > 0.985) {
            grain = 0.6 + 0.4 * noise.next();  // a stone
        }
        grain *= 0.992;
        crunch += (noise.next() * grain - crunch) * 0.5;
        out[static_cast<std::size_t>(i)] = 2.2 * rumble + 0.55 * crunch;
    }
    // Faded at the ends, so that the loop joins without a click.
    const int fade = rate / 50;
    for (int i = 0; i < fade; ++i) {
        const double k = static_cast<double>(i) / fade;
        out[static_cast<std::size_t>(i)] *= k;
        out[static_cast<std::size_t>(n - 1 - i)] *= k;
    }
    return out;
}

struct March {
    double root_hz;  // the key's tonic, the tuba's octave
    double bpm;      // beats (quarter notes) per minute, two to a bar
    // Sixteen bars of four eighth notes: scale degrees from the tonic (0), -99 for a rest.
    std::array<int, 64> tune;
    // The tuba's note per bar (degree), on the first and third eighth, oom-pah.
    std::array<int, 16> bass;
};

// Degrees of the major scale in semitones.
double degree_hz(double root, int degree) {
    constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int step = degree - octave * 7;
    return root * std::pow(2.0, octave + kMajor[static_cast<std::size_t>(step)] / 12.0);
}

March march_of(const std::string& lower) {
    constexpr int R = -99;
    if (contains(lower, "level") && contains(lower, " b")) {
        return {
            98.0,  // G
            116.0,
            {4, R, 4, 5, 6, 4, 2, R, 3, R, 3, 4, 5, 3, 1, R, 2, 3, 4, 2, 0, 2, 4,  7, 6, 5, 4, 3, 2, R, R, R,
             4, R, 4, 5, 6, 4, 2, R, 3, R, 3, 4, 5, 3, 1, R, 2, 4, 6, 4, 3, 1, -1, 1, 0, R, 0, R, 0, R, R, R},
            {0, 4, 3, 4, 0, 0, 4, 4, 0, 4, 3, 4, 0, 4, 0, 0}};
    }
    if (contains(lower, "level")) {
        return {
            110.0,  // A
            124.0,
            {0, R, 0, 2, 4, R, 4, R, 5, 4, 3, 2, 4, R, R, R, 3, R, 3, 4, 5, R, 5, R, 6, 5, 4, 3, 2, R, R, R,
             0, R, 0, 2, 4, R, 4, R, 7, 6, 5, 4, 3, R, 1, R, 2, 3, 4, 2, 1, 2, 3, 1, 0, R, 4, R, 0, R, R, R},
            {0, 0, 4, 0, 4, 4, 4, 4, 0, 0, 3, 3, 4, 4, 0, 0}};
    }
    return {87.31,  // F, the menus' march: steadier
            108.0,
            {0, 2, 4, R, 4, R, 5, 4, 3, R, 3, R, 4, 3, 2, R, 1, 2, 3, R, 3, R, 4, 3, 2, 1, 0, 1, 2, R, R, R,
             0, 2, 4, R, 4, R, 5, 4, 7, R, 7, 6, 5, 4, 3, R, 2, 3, 4, 2, 1, R, 4, R, 0, R, 0, R, 0, R, R, R},
            {0, 0, 3, 0, 4, 4, 0, 4, 0, 0, 3, 3, 0, 4, 0, 0}};
}

std::vector<double> music(int rate, const std::string& lower) {
    // Sixteen bars of a march in two: a bright brass tune in eighths, a tuba's oom-pah, a
    // bass drum on the beats and a snare's roll on the off-beats. Every note dies away
    // within its own time, so the loop joins without a click.
    const March m = march_of(lower);
    const double eighth = 30.0 / m.bpm;
    const int eighths = static_cast<int>(m.tune.size());
    const auto n = static_cast<std::size_t>(eighths * eighth * rate);
    std::vector<double> out(n, 0.0);
    Noise noise;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int e = std::min(static_cast<int>(t / eighth), eighths - 1);
        const double in_note = t - e * eighth;
        const double fall = std::max(0.0, 1.0 - in_note / eighth);  // ends within the eighth
        double v = 0.0;
        const int degree = m.tune[static_cast<std::size_t>(e)];
        if (degree > -99) {
            const double f = degree_hz(m.root_hz * 4.0, degree);
            double brass = 0.0;
            for (int h = 1; h <= 6; ++h) {
                brass += std::sin(kTau * f * h * in_note) / h;
            }
            v += 0.16 * brass * std::min(1.0, in_note / 0.012) * (0.55 + 0.45 * fall) * fall;
        }
        if (e % 2 == 0) {
            // Oom on the beat, pah (the fifth above) an eighth later, both from the tuba.
            const int root = m.bass[static_cast<std::size_t>(e / 4 % 16)];
            const double f = degree_hz(m.root_hz, root + (e % 4 == 2 ? 4 : 0));
            v += 0.22 * (std::sin(kTau * f * in_note) + 0.35 * std::sin(kTau * 2.0 * f * in_note)) *
                 std::min(1.0, in_note / 0.01) * fall;
            // The bass drum: a low thump falling in pitch.
            const double thump =
                std::sin(kTau * (55.0 - 20.0 * in_note) * in_note) * std::exp(-in_note * 18.0);
            v += 0.35 * thump * fall;
        } else {
            // The snare on the off-beat.
            v += 0.12 * noise.next() * std::exp(-in_note * 30.0) * fall;
        }
        out[i] = v;
    }
    return out;
}

std::vector<double> beep(int rate) {
    const double length = 0.15;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = 0.2 * std::sin(kTau * 660.0 * t) * envelope(t, 0.01, length);
    }
    return out;
}

}  // namespace

ClipKind clip_kind(std::string_view name) {
    const std::string lower = lowered(name);
    if (contains(lower, "click")) {
        return ClipKind::kClick;
    }
    if (contains(lower, "pick") || contains(lower, "checkpoint")) {
        return ClipKind::kPickup;
    }
    if (contains(lower, "horn")) {
        return contains(lower, "loop") ? ClipKind::kHornLoop : ClipKind::kHorn;
    }
    if (contains(lower, "engine")) {
        return contains(lower, "rev") || contains(lower, "high") ? ClipKind::kEngineRevving
                                                                 : ClipKind::kEngine;
    }
    if (contains(lower, "tyre") || contains(lower, "gravel")) {
        return ClipKind::kTyres;
    }
    if (contains(lower, "music") || contains(lower, "background")) {
        return ClipKind::kMusic;
    }
    return ClipKind::kBeep;
}

double engine_firing_hz(std::string_view name) {
    return voice_of(lowered(name)).firing_hz;
}

std::vector<std::int16_t> synthesize_clip(std::string_view name, int sample_rate) {
    const int rate = std::clamp(sample_rate, 8000, 192000);
    const std::string lower = lowered(name);
    std::vector<double> wave;
    switch (clip_kind(name)) {
        case ClipKind::kClick:
            wave = click(rate);
            break;
        case ClipKind::kPickup:
            wave = pickup(rate);
            break;
        case ClipKind::kHorn:
            wave = horn(rate, false);
            break;
        case ClipKind::kHornLoop:
            wave = horn(rate, true);
            break;
        case ClipKind::kEngine:
            wave = engine(rate, voice_of(lower), false);
            break;
        case ClipKind::kEngineRevving:
            wave = engine(rate, voice_of(lower), true);
            break;
        case ClipKind::kTyres:
            wave = tyres(rate);
            break;
        case ClipKind::kMusic:
            wave = music(rate, lower);
            break;
        case ClipKind::kBeep:
            wave = beep(rate);
            break;
    }
    std::vector<std::int16_t> samples(wave.size());
    std::transform(wave.begin(), wave.end(), samples.begin(), [](double v) {
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    });
    return samples;
}

void apply_master_volume(std::vector<std::int16_t>& samples, float master_volume) {
    const float gain = std::clamp(master_volume, 0.0F, 1.0F);
    for (auto& s : samples) {
        s = static_cast<std::int16_t>(std::lround(static_cast<float>(s) * gain));
    }
}

int mixer_volume(float master_volume) {
    const float v = std::clamp(master_volume, 0.0F, 1.0F);
    if (v <= 0.0F) {
        return 0;
    }
    return std::max(1, static_cast<int>(std::lround(v * 128.0F)));
}

}  // namespace convoy
