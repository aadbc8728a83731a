#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "layouts/content/config_content.h"
#include "layouts/content/level_content.h"
#include "layouts/content/vehicle_content.h"

namespace convoy {

// Largest content file the loader reads, in bytes.
inline constexpr std::uintmax_t kMaxContentFileBytes = 4U * 1024U * 1024U;

// Everything the game's screens are built from.
struct GameContent {
    std::vector<LevelContent> levels;      // by level number, 0 to kLevelCount - 1
    std::vector<VehicleContent> vehicles;  // by vehicle index, 0 to 4
};

// The outcome of loading: the content, and every problem found, one line each
// ("file: entry: field: problem"). The content is complete only when there is no problem;
// a run refuses to start otherwise.
struct ContentLoad {
    GameContent content;
    std::vector<std::string> problems;
    [[nodiscard]] bool ok() const { return problems.empty(); }
};

struct ConfigLoad {
    ConfigContent config;
    std::vector<std::string> problems;
    [[nodiscard]] bool ok() const { return problems.empty(); }
};

// The assets folder: $CONVOY_ASSETS_DIR when set; else, for an installed game, the
// executable's ../share/convoy when it holds vehicles.json; else the source tree's assets/
// that the build was configured from.
[[nodiscard]] std::filesystem::path default_assets_dir();

// Where an installed executable's content lies: ../share/convoy from the running
// executable's own directory (/proc/self/exe); empty when that cannot be read.
[[nodiscard]] std::filesystem::path installed_assets_dir();

// Loads assets_dir/levels/level_00.json .. level_09.json and assets_dir/vehicles.json.
// Each level file must carry its own level number. Problems name the files by the paths
// built from `assets_dir`. Never throws.
[[nodiscard]] ContentLoad load_content(const std::filesystem::path& assets_dir);

// Loads a configuration file (see parse_config). Never throws.
[[nodiscard]] ConfigLoad load_config(const std::filesystem::path& file);

// The path of level file `level` under `assets_dir`.
[[nodiscard]] std::filesystem::path level_file(const std::filesystem::path& assets_dir, int level);

// Reads a whole content file (at most kMaxContentFileBytes). Empty with a problem line
// naming the file when it cannot be read.
[[nodiscard]] std::optional<std::string> read_content_file(const std::filesystem::path& file,
                                                           std::vector<std::string>& problems);

}  // namespace convoy
