#pragma once

#include <optional>
#include <string_view>

namespace convoy {

// How richly the 3D scene is drawn. High: the full window resolution, the sun's shadow map
// and every piece of scenery. Low: half the resolution scaled up, no shadows, no minor scenery.
enum class GraphicsQuality { kLow, kHigh };

// What the player asked for (`--quality`, or the settings screen): a fixed quality, or auto,
// which starts high and drops to low for good when the frames of a level take longer than 60
// frames per second allow.
enum class QualityChoice { kAuto, kLow, kHigh };

// "auto", "low" or "high"; nullopt for anything else.
[[nodiscard]] std::optional<QualityChoice> parse_quality_choice(std::string_view text);
// The name parse_quality_choice reads: "auto", "low" or "high".
[[nodiscard]] const char* quality_choice_name(QualityChoice choice);

}  // namespace convoy
