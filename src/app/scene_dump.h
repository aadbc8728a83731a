#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace convoy {

class Engine;

// The scene as JSON: {"TimeScale", "master_volume", "objects": [...]}, one entry per
// object (persistent ones included, depth first in scene order) with its "name", "path"
// (names from the root, joined by '/'), "tag", "active" (its own flag), "active_in_hierarchy",
// "persistent", world "position", "components" (class names) and, when it has a text
// element, "text".
[[nodiscard]] nlohmann::json scene_json(Engine& engine);

// Writes scene_json to `file`; false with `error` set when it cannot be written.
bool write_scene_dump(Engine& engine, const std::filesystem::path& file, std::string& error);

}  // namespace convoy
