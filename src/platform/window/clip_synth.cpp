/*
 * Makes the game's sounds by arithmetic. synthesize_clip() asks clip_kind() for the kind that the
 * name's keywords select, clamps the rate, and lets one generator fill a vector of doubles around
 * -1..1, which it then clamps and rounds to 16 bits. The generators keep nothing between calls, so
 * the same name and rate give the same samples. Loudness is applied separately:
 * apply_master_volume() scales finished samples, while mixer_volume() turns the same 0..1 setting
 * into the mixer's whole-number scale.
 */
#include "platform/window/clip_synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace convoy {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// A small deterministic noise source (the same clip sounds the same on every run).
class Noise {
public:
    // A linear congruential step that relies on unsigned arithmetic wrapping modulo 2^32. The low
    // 8 bits are dropped because they repeat with short periods; the upper 24 are divided by 2^24
    // and mapped to -1 up to, but not including, 1.
    double next() {
        state_ = state_ * 1664525U + 1013904223U;
        return static_cast<double>(state_ >> 8U) / static_cast<double>(1U << 24U) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 22222U;
};

// Gain at time t: a straight rise over `attack`, then 1, then a straight fall to 0 at `length`.
// The fall takes 50 ms, or a fifth of a shorter clip: a 0.15 s beep fades over its last 0.03 s,
// from 0.12 s on.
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

// Needs no envelope: the decay has fallen to exp(-5.4), about 0.5%, by the end, and the two
// weights add up to 0.9, so the peak stays under full scale.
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
        // The second note's own clock, so its sines start at phase 0 without a jump. It enters at
        // 0.1 s, while the first still sounds until 0.12 s.
        const double t2 = t - 0.1;
        const double second = t2 > 0.0 ? (std::sin(kTau * 1318.5 * t2) + 0.3 * std::sin(kTau * 2637.0 * t2)) *
                                             std::exp(-t2 * 9.0)
                                       : 0.0;
        // The second note still rings at about 6% when the clip ends, exp(-9 * 0.32), so the
        // envelope's release has to bring it to zero.
        out[i] = 0.6 * (first + second) * envelope(t, 0.004, length);
    }
    return out;
}

std::vector<double> horn(int rate) {
    const double length = 0.65;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        // Two reedy tones a third apart, as a truck horn: a few odd harmonics each.
        for (double f : {370.0, 466.0}) {
            for (int h = 1; h <= 7; h += 2) {
                // Weights 1, 1/3, 1/5 and 1/7 on the odd harmonics are the start of a square
                // wave's series, which gives the reedy sound.
                v += std::sin(kTau * f * h * t) / h;
            }
        }
        out[i] = 0.32 * v * envelope(t, 0.02, length);
    }
    return out;
}

// For a clean loop `firing_hz` must be an even whole number, because the pulse below runs at half
// of it: 50 gives 25 pulse cycles in the second and 110 gives 55, but 51 would stop halfway
// through a cycle.
std::vector<double> engine(int rate, double firing_hz) {
    // One second of a rumble: firing at `firing_hz` with harmonics and a little roughness.
    // Every component has a whole number of cycles per second, so the clip loops seamlessly.
    const int n = rate;
    std::vector<double> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) {
            // The constant phase shifts keep the harmonics from starting in step and do not
            // disturb the loop. The weights sum to about 2.72, so after the 0.28 below the peak
            // cannot pass 0.76.
            v += std::sin(kTau * firing_hz * h * t + h * 0.7) / (h * 0.9);
        }
        // Swings between 0.5 and 1 once per two firings, so that alternate firings differ in
        // strength.
        const double pulse = 0.75 + 0.25 * std::sin(kTau * firing_hz * 0.5 * t);
        out[static_cast<std::size_t>(i)] = 0.28 * v * pulse;
    }
    return out;
}

std::vector<double> music(int rate) {
    // Eight seconds, four chords of two seconds (C, A minor, F, G), played as a soft
    // arpeggio of eighth notes over a held bass.
    constexpr std::array<std::array<double, 4>, 4> kChords{{
        {130.81, 261.63, 329.63, 392.00},
        {110.00, 220.00, 261.63, 329.63},
        {87.31, 174.61, 220.00, 261.63},
        {98.00, 196.00, 246.94, 293.66},
    }};
    const double bar = 2.0;
    const double step = 0.25;
    const int n = static_cast<int>(bar * 4 * rate);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto chord = static_cast<std::size_t>(t / bar) % kChords.size();
        const double in_bar = std::fmod(t, bar);
        // The phase follows t through the whole clip, so it jumps where the chord changes. The
        // envelope is at zero at both ends of a bar, which hides that jump and the loop point too.
        const double bass = std::sin(kTau * kChords[chord][0] * t) * envelope(in_bar, 0.05, bar);
        // A bar has eight steps but the pattern six entries, so steps 6 and 7 take its first two
        // again: 1 2 3 2 3 2 1 2. Entry 0 of a chord is left to the bass.
        const auto note = static_cast<std::size_t>(in_bar / step) % 6;
        constexpr std::array<std::size_t, 6> kPattern{1, 2, 3, 2, 3, 2};
        const double in_note = std::fmod(in_bar, step);
        const double f = kChords[chord][kPattern[note]] * 2.0;
        // Played an octave above the table, so the C chord opens at 523.26 Hz. The 5 ms ramp
        // starts a note from silence, whatever the phase of its sine is by then.
        const double lead = (std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2.0 * f * t)) *
                            std::exp(-in_note * 7.0) * std::min(1.0, in_note / 0.005);
        out[static_cast<std::size_t>(i)] = 0.28 * bass + 0.22 * lead;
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

// The first match wins, so the order of the tests matters: a name with both "click" and "engine"
// is a click, and "rev" or "high" counts only once "engine" has matched.
ClipKind clip_kind(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (contains(lower, "click")) {
        return ClipKind::kClick;
    }
    if (contains(lower, "pick") || contains(lower, "checkpoint")) {
        return ClipKind::kPickup;
    }
    if (contains(lower, "horn")) {
        return ClipKind::kHorn;
    }
    if (contains(lower, "engine")) {
        return contains(lower, "rev") || contains(lower, "high") ? ClipKind::kEngineRevving
                                                                 : ClipKind::kEngine;
    }
    if (contains(lower, "music") || contains(lower, "background")) {
        return ClipKind::kMusic;
    }
    return ClipKind::kBeep;
}

std::vector<std::int16_t> synthesize_clip(std::string_view name, int sample_rate) {
    // The generators divide by the rate and size their buffers from it, so zero, negative and huge
    // values must be stopped here.
    const int rate = std::clamp(sample_rate, 8000, 192000);
    std::vector<double> wave;
    switch (clip_kind(name)) {
        case ClipKind::kClick:
            wave = click(rate);
            break;
        case ClipKind::kPickup:
            wave = pickup(rate);
            break;
        case ClipKind::kHorn:
            wave = horn(rate);
            break;
        case ClipKind::kEngine:
            wave = engine(rate, 50.0);  // idling
            break;
        case ClipKind::kEngineRevving:
            wave = engine(rate, 110.0);
            break;
        case ClipKind::kMusic:
            wave = music(rate);
            break;
        case ClipKind::kBeep:
            wave = beep(rate);
            break;
    }
    std::vector<std::int16_t> samples(wave.size());
    std::transform(wave.begin(), wave.end(), samples.begin(), [](double v) {
        // Clamping before the scaling keeps the result within -32767..32767, so the narrowing cast
        // cannot overflow.
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    });
    return samples;
}

// Works in place, so calls multiply: 0.5 applied twice leaves a quarter. The gain never exceeds 1,
// so a scaled sample still fits 16 bits.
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
    // A quiet but nonzero setting must not round to silence: 0.001 gives 0.128, which rounds to 0
    // and is lifted to 1. A setting of 0.5 gives 64.
    return std::max(1, static_cast<int>(std::lround(v * 128.0F)));
}

}  // namespace convoy
