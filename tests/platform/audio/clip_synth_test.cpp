/*
 * Checks the sounds that are synthesized from a clip's name: the name picks a kind, and the kind
 * decides length, loudness and pitch. The tests measure the samples, by peak, root mean square,
 * step size and dominant frequency, rather than compare them with stored audio. They also cover
 * volume scaling, the seam of looping clips, and engine voices that differ by vehicle and by load.
 */
#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/sound_analysis.h"

namespace convoy {
namespace {

struct Loudness {
    int peak = 0;
    double rms = 0.0;
};

// Finds the largest absolute sample and the root mean square. For samples 3 and -4 the peak is 4
// and the RMS is the square root of 25 / 2, about 3.54. An empty clip gives 0 for both instead of
// dividing by zero.
Loudness loudness(const std::vector<std::int16_t>& samples) {
    Loudness l;
    double sum = 0.0;
    for (std::int16_t s : samples) {
        // The peak is an int because the absolute value of -32768 does not fit in 16 bits.
        l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    l.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return l;
}

// One row of the table: a clip name, the kind it must resolve to, and the range its length may
// fall in.
struct KnownClip {
    const char* name;
    ClipKind kind;
    double min_seconds;
    double max_seconds;
};

class ClipSynthKnown : public ::testing::TestWithParam<KnownClip> {};

// The names the layouts give their clips reach the intended sound, whatever their case.
TEST_P(ClipSynthKnown, IsTheIntendedSoundAndClearlyAudible) {
    const KnownClip& c = GetParam();
    EXPECT_EQ(clip_kind(c.name), c.kind);
    const auto samples = synthesize_clip(c.name, 44100);
    // Samples divided by the rate give the length, so the shortest click allowed, 0.02 seconds,
    // has 882 samples.
    const double seconds = static_cast<double>(samples.size()) / 44100.0;
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    const Loudness l = loudness(samples);
    // The peak limit is about a quarter of the 16-bit range. The RMS limit is needed as well,
    // since a single spike would pass the peak check in a clip that is otherwise almost silent.
    EXPECT_GT(l.peak, 8000) << c.name;
    EXPECT_GT(l.rms, 1000.0) << c.name;
}

// Several names contain the word of another kind: "air horn loop" holds "horn", and "engine
// revving" holds "engine". The more specific kind has to win, or these clips would get the general
// sound.
INSTANTIATE_TEST_SUITE_P(Names, ClipSynthKnown,
                         ::testing::Values(KnownClip{"click", ClipKind::kClick, 0.02, 0.2},
                                           KnownClip{"click_sound", ClipKind::kClick, 0.02, 0.2},
                                           KnownClip{"PickSound", ClipKind::kPickup, 0.2, 1.0},
                                           KnownClip{"checkpoint", ClipKind::kPickup, 0.2, 1.0},
                                           KnownClip{"hornSound", ClipKind::kHorn, 0.3, 1.5},
                                           KnownClip{"air horn loop", ClipKind::kHornLoop, 0.5, 3.0},
                                           KnownClip{"tyres gravel", ClipKind::kTyres, 0.5, 3.0},
                                           KnownClip{"level music march b", ClipKind::kMusic, 4.0, 30.0},
                                           KnownClip{"Engine", ClipKind::kEngine, 0.5, 3.0},
                                           KnownClip{"engine revving", ClipKind::kEngineRevving, 0.5, 3.0},
                                           KnownClip{"music", ClipKind::kMusic, 4.0, 30.0},
                                           KnownClip{"Background", ClipKind::kMusic, 4.0, 30.0}),
                         [](const auto& info) { return convoy::testing::case_name(info.param.name); });

TEST(ClipSynth, UnknownNamesGetASoftShortBeep) {
    for (const char* name : {"", "explosion", "zzz"}) {
        EXPECT_EQ(clip_kind(name), ClipKind::kBeep) << name;
        const auto beep = synthesize_clip(name);
        const Loudness l = loudness(beep);
        EXPECT_GT(l.peak, 1000) << name;
        EXPECT_LT(l.peak, loudness(synthesize_clip("horn")).peak) << name;
        // 22050 samples are half a second at 44100 samples per second.
        EXPECT_LT(beep.size(), 44100U / 2U) << name;
    }
}

TEST(ClipSynth, MasterVolumeScalesAndZeroSilences) {
    for (const char* name : {"click", "pick", "horn", "engine", "music"}) {
        const auto full = synthesize_clip(name);
        // The volume is applied in place, so each case works on its own copy and leaves the full
        // clip for comparison.
        auto half = full;
        apply_master_volume(half, 0.5F);
        // Scaled samples are whole numbers again, so a small error is allowed: for a full RMS of
        // 1000 the half must lie between 490 and 510.
        EXPECT_NEAR(loudness(half).rms, loudness(full).rms / 2.0, loudness(full).rms * 0.01) << name;
        auto muted = full;
        apply_master_volume(muted, 0.0F);
        EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](std::int16_t s) { return s == 0; })) << name;
        auto over = full;
        apply_master_volume(over, 3.0F);  // clamped to full
        EXPECT_EQ(over, full) << name;
    }
}

TEST(ClipSynth, MixerVolumeIsZeroOnlyForSilence) {
    EXPECT_EQ(mixer_volume(0.0F), 0);
    EXPECT_EQ(mixer_volume(-1.0F), 0);
    EXPECT_EQ(mixer_volume(1.0F), 128);
    EXPECT_EQ(mixer_volume(7.0F), 128);
    EXPECT_EQ(mixer_volume(0.5F), 64);
    // On a scale of 128 this is 0.128, which would become 0 as a whole number, so values above
    // zero are lifted to at least 1. Input outside 0 to 1 is clamped, as the lines above show.
    EXPECT_EQ(mixer_volume(0.001F), 1);  // a faint volume is faint, not mute
}

// Looping clips wrap from their last sample to their first without a jump larger than the
// wave's own steps, so a looping engine or music has no click at the seam.
TEST(ClipSynth, LoopingClipsJoinSmoothly) {
    for (const char* name : {"engine", "engine revving", "music", "engine revving jeep", "air horn loop",
                             "tyres gravel", "level music march a", "level music march b"}) {
        const auto s = synthesize_clip(name);
        ASSERT_GT(s.size(), 2U);
        int largest_step = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            // The subtraction is done in int, so a jump across the whole 16-bit range does not
            // overflow.
            largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_LE(std::abs(s.front() - s.back()), largest_step) << name;
    }
}

TEST(ClipSynth, SameNameSameSamplesAndRateClamped) {
    EXPECT_EQ(synthesize_clip("click"), synthesize_clip("click"));
    // A rate of 10 gives the same samples as 8000, so rates that are too low are raised to 8000.
    EXPECT_EQ(synthesize_clip("horn", 10), synthesize_clip("horn", 8000));
}

// Each vehicle's engine has a voice of its own, loudest at its firing rate; under load it
// is the same engine (the same note) with more of its sound in the high harmonics and noise.
TEST(ClipSynth, EngineVoicesFireAtTheirOwnRatesAndLoadBrightensThem) {
    // How much of the sound is in its high frequencies: the power of its steps over its own.
    auto brightness = [](const std::vector<std::int16_t>& s) {
        double steps = 0.0;
        double power = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            // Neighbouring samples differ more when the wave moves faster: for a low sine,
            // doubling the frequency makes this ratio about four times as large. Dividing by the
            // power cancels loudness, so a louder clip does not count as a brighter one.
            const double d = static_cast<double>(s[i]) - s[i - 1];
            steps += d * d;
            power += static_cast<double>(s[i]) * s[i];
        }
        // Silence has no power, so it returns 0 and avoids a division by zero.
        return power > 0.0 ? steps / power : 0.0;
    };
    std::vector<double> rates;
    for (const char* voice : {"tanker", "6x6", "humvee", "jeep", "truck"}) {
        const std::string idle = std::string("engine idling ") + voice;
        const std::string revving = std::string("engine revving ") + voice;
        const double firing = engine_firing_hz(idle);
        EXPECT_EQ(engine_firing_hz(revving), firing) << voice;
        // The rates seen so far are compared exactly, so two vehicles given the same number fail
        // here and the message names the later one.
        EXPECT_EQ(std::count(rates.begin(), rates.end(), firing), 0) << voice << " shares a rate";
        rates.push_back(firing);
        // The rate the code declares is compared with the note measured in the samples and may
        // differ by 1 Hz, so a change to one without the other is caught.
        EXPECT_NEAR(testing::dominant_hz(synthesize_clip(idle), 20.0, 400.0, 1.0, 16384), firing, 1.0)
            << voice;
        EXPECT_NEAR(testing::dominant_hz(synthesize_clip(revving), 20.0, 400.0, 1.0, 16384), firing, 1.0)
            << voice;
        // Load must raise the ratio by more than half, so a revving clip that was merely louder
        // would fail.
        EXPECT_GT(brightness(synthesize_clip(revving)), brightness(synthesize_clip(idle)) * 1.5) << voice;
    }
}

}  // namespace
}  // namespace convoy
