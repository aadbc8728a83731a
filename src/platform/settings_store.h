#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/settings.h"

namespace convoy {

class DebugLog;

// The player's settings for the run, an engine service: read from settings.json when the
// run starts, changed by the settings screen and the window, written back durably. Front
// ends watch revision() and apply what changed (the window its size, vsync, frame cap; the
// audio its volumes), so a change applies at once wherever it comes from.
//
// Writes go through a temporary file in the same directory, fsync and rename (and an fsync
// of the directory), so a crash leaves the old or the new file, never a torn one. Only "no
// such file" is a first run. A damaged file (not JSON, too large, nested too deep, an
// unusable value) is first copied aside as a new "settings.json.corrupt-<time>[-n]" (never
// over an earlier copy), then the values that could be read are written as the new file.
class SettingsStore {
public:
    // Keeps the settings in memory only: defaults, nothing read or written.
    SettingsStore() = default;
    // Reads `path` now; `log` (which must outlive the store) gets the problems and failed writes.
    SettingsStore(std::filesystem::path path, DebugLog& log);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    [[nodiscard]] const GameSettings& get() const { return settings_; }
    // Changes the settings through `edit`; a real change counts a revision and is written
    // at the next flush().
    void change(const std::function<void(GameSettings&)>& edit);
    // The window's size and place as the player left it: kept like any change, but written
    // only at the next other change or at the end of the run (a drag moves it every frame).
    void note_window_place(int width, int height, int x, int y);
    // Counts every change; starts at 1.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

    // Writes pending changes (false when the write failed: they stay pending).
    bool flush();
    // Writes everything pending, the window's place included (end of the run).
    bool flush_all();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Non-empty when the file exists but could not be read (the run must not go on and
    // overwrite it): "<file>: <the system's reason>".
    [[nodiscard]] const std::string& read_error() const { return read_error_; }
    // The problems of a damaged file, and where its copy was kept (empty when none).
    [[nodiscard]] const std::vector<std::string>& problems() const { return problems_; }
    [[nodiscard]] const std::filesystem::path& kept_copy() const { return kept_copy_; }

private:
    bool write();
    std::filesystem::path path_;
    DebugLog* log_ = nullptr;
    GameSettings settings_;
    std::uint64_t revision_ = 1;
    bool dirty_ = false;
    bool place_dirty_ = false;
    bool write_failure_reported_ = false;
    std::string read_error_;
    std::vector<std::string> problems_;
    std::filesystem::path kept_copy_;
};

// The settings directory: `config_dir` when not empty, else $XDG_CONFIG_HOME/convoy, else
// $HOME/.config/convoy.
[[nodiscard]] std::filesystem::path resolve_config_dir(const std::string& config_dir);

}  // namespace convoy
