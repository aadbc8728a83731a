#pragma once

#include <cstdint>
#include <filesystem>

namespace convoy {

class Engine;
struct ConfigContent;

// Registers the services a run of the game uses as engine services: the physics world,
// the five simulated ad networks in realistic mode (each with its behaviour from the
// configuration's "simulation" block and its own seed drawn from `seed`), analytics
// (DIR/analytics.jsonl), the ad journal (DIR/ads.jsonl), the store review service (no store on the desktop),
// HTTP (the connectivity probe) and reachability.
void install_game_services(Engine& engine, const ConfigContent& config, const std::filesystem::path& data_dir,
                           std::uint64_t seed);

}  // namespace convoy
