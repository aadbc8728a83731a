/*
 * Finds the assets directory and reads the game's JSON files from it. load_content and load_config
 * pass each file through read_content_file, which checks it and returns its bytes, and then to the
 * parser for its kind. The steps share one problem list, and standard exceptions are turned into
 * lines of it as well.
 */
#include "layouts/content/content_loader.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

namespace convoy {

std::filesystem::path installed_assets_dir() {
    // The running executable's own path: an installed game finds its content beside it,
    // wherever the prefix is and whatever the working directory.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return {};
    }
    // The first parent_path drops the file name, the second its directory: /opt/game/bin/convoy
    // gives /opt/game/share/convoy.
    return exe.parent_path().parent_path() / "share" / "convoy";
}

std::filesystem::path default_assets_dir() {
    // The variable wins without a check that the directory exists; an empty value counts as not
    // set.
    if (const char* env = std::getenv("CONVOY_ASSETS_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    if (const std::filesystem::path installed = installed_assets_dir(); !installed.empty()) {
        std::error_code ec;
        // vehicles.json serves as the sign of an installed tree. Without it the search falls
        // through to the compiled-in path or the relative "assets".
        if (std::filesystem::is_regular_file(installed / "vehicles.json", ec)) {
            return installed;
        }
    }
#ifdef CONVOY_ASSETS_DIR
    return CONVOY_ASSETS_DIR;
#else
    return "assets";
#endif
}

std::filesystem::path level_file(const std::filesystem::path& assets_dir, int level) {
    // Padded to two digits: level 3 is level_03.json.
    return assets_dir / "levels" / fmt::format("level_{:02}.json", level);
}

std::optional<std::string> read_content_file(const std::filesystem::path& file,
                                             std::vector<std::string>& problems) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        problems.push_back(fmt::format("{}: cannot be read (no such file)", name));
        return std::nullopt;
    }
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec) {
        problems.push_back(fmt::format("{}: cannot be read ({})", name, ec.message()));
        return std::nullopt;
    }
    // Checked before reading, so a file reported as too large is not pulled into memory; exactly
    // the limit is accepted.
    if (bytes > kMaxContentFileBytes) {
        problems.push_back(fmt::format("{}: is {} bytes, larger than the {} bytes a content file may have",
                                       name, bytes, kMaxContentFileBytes));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that fails to open ends here. An empty one passes and gives an empty string, left to
    // the parser to judge.
    if (!in.good() && !in.eof()) {
        problems.push_back(fmt::format("{}: cannot be read", name));
        return std::nullopt;
    }
    return text.str();
}

ContentLoad load_content(const std::filesystem::path& assets_dir) {
    ContentLoad load;
    try {
        for (int n = 0; n < kLevelCount; ++n) {
            const std::filesystem::path path = level_file(assets_dir, n);
            const std::string name = path.string();
            auto text = read_content_file(path, load.problems);
            // An unreadable level does not end the loop, so one load also lists the problems of
            // the files after it.
            if (!text) {
                continue;
            }
            if (auto level = parse_level(*text, name, load.problems)) {
                if (level->level != n) {
                    load.problems.push_back(fmt::format(
                        "{}: top level: level: must be {}, the number in the file's name", name, n));
                } else {
                    load.content.levels.push_back(std::move(*level));
                }
            }
        }
        const std::filesystem::path vehicles = assets_dir / "vehicles.json";
        if (auto text = read_content_file(vehicles, load.problems)) {
            if (auto parsed = parse_vehicles(*text, vehicles.string(), load.problems)) {
                load.content.vehicles = std::move(*parsed);
            }
        }
    } catch (const std::exception& e) {
        load.problems.push_back(fmt::format("{}: could not be loaded ({})", assets_dir.string(), e.what()));
    }
    // Partly read content is dropped, so a failed load hands back an empty GameContent and not
    // just some of the levels.
    if (!load.ok()) {
        load.content = GameContent{};
    }
    return load;
}

ConfigLoad load_config(const std::filesystem::path& file) {
    ConfigLoad load;
    try {
        if (auto text = read_content_file(file, load.problems)) {
            // config is assigned only on success; otherwise it keeps the value ConfigLoad starts
            // with.
            if (auto config = parse_config(*text, file.string(), load.problems)) {
                load.config = std::move(*config);
            }
        }
    } catch (const std::exception& e) {
        load.problems.push_back(fmt::format("{}: could not be loaded ({})", file.string(), e.what()));
    }
    return load;
}

}  // namespace convoy
