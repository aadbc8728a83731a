#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/audio.h"

namespace convoy {

// The sounds of the game are made by the program itself, from the clip's name. Names are
// matched by keyword, in any case: "click" (a button click), "pick" or "checkpoint" (the
// checkpoint pick-up chime), "horn" (an air horn's blast; with "loop" as well, the held
// note of the air horn, loopable), "engine" (an idling engine, loopable; with "rev" or
// "high" as well, the same engine under load, brighter and rougher, loopable), "tyre" or
// "gravel" (tyres rolling on gravel, loopable), "music" or "background" (a march, loopable).
// Any other name gets a soft beep.
//
// An engine's name may also name its voice: "tanker", "6x6", "humvee", "jeep" or "truck",
// each firing at its own rate with its own harmonics and roughness. A march's name may say
// "menu" or "level" and a variant letter ("level b"): each is a tune of its own.

enum class ClipKind { kClick, kPickup, kHorn, kHornLoop, kEngine, kEngineRevving, kTyres, kMusic, kBeep };

// The firing rate (Hz) of the engine voice a clip name asks for, as its idling clip plays
// it; its revving clip fires at the same rate (a source's pitch raises both with the revs).
[[nodiscard]] double engine_firing_hz(std::string_view name);

[[nodiscard]] ClipKind clip_kind(std::string_view name);

// Mono 16-bit samples of the clip named `name` at `sample_rate` samples per second
// (8000..192000; others are clamped), at full volume. The engine and music clips hold whole
// cycles, so they loop without a click.
[[nodiscard]] std::vector<std::int16_t> synthesize_clip(std::string_view name, int sample_rate = 44100);

// Scales `samples` by the master volume (0 silent .. 1 full; clamped).
void apply_master_volume(std::vector<std::int16_t>& samples, float master_volume);

// The mixer's volume (0..128) for a master volume of 0..1 (clamped); 0 only for silence.
[[nodiscard]] int mixer_volume(float master_volume);

}  // namespace convoy
