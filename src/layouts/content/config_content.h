#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ad_sdks/simulation_config.h"

namespace convoy {

// The run's configuration file (--config, default assets/config/default.json).
struct ConfigContent {
    // The ad layer's settings by their field names; passed through as written: the ad
    // layer checks its own field names and types. An object (empty when absent).
    nlohmann::json ads_manager = nlohmann::json::object();
    // The simulated networks' behaviour; networks and keys left out keep their defaults.
    SimulationConfig simulation;
    // The connectivity probe's address (http or https); empty when absent.
    std::string probe_url;
};

// Parses a configuration file: top-level keys "AdsManager" (object), "simulation" (per
// network fill 0..1, load_seconds and show_seconds >= 0) and "probe_url" (an http:// or
// https:// address without spaces), each optional. Unknown keys and wrong types are
// problems naming the key. Returns the configuration when there is no problem. Never
// throws. The values are never written into a problem line: the file may hold secrets.
[[nodiscard]] std::optional<ConfigContent> parse_config(std::string_view text, const std::string& file,
                                                        std::vector<std::string>& problems);

}  // namespace convoy
