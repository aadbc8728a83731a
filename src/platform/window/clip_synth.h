#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace convoy {

// The sounds of the game are made by the program itself, from the clip's name. Names are
// matched by keyword, in any case: "click" (a button click), "pick" or "checkpoint" (the
// checkpoint pick-up chime), "horn", "engine" (an idling engine, loopable; with "rev" or
// "high" as well, the same engine revving high, loopable), "music" or "background" (the
// background music, loopable). Any other name gets a soft beep.
enum class ClipKind { kClick, kPickup, kHorn, kEngine, kEngineRevving, kMusic, kBeep };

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
