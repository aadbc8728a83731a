#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/durable_file.h"
#include "platform/storage/file_system.h"
#include "platform/storage/settings.h"

namespace convoy {

class DebugLog;

// The player's settings for the run, an engine service: read from settings.json when the
// run starts, changed by the settings screen and the window, written back durably. Front
// ends watch revision() and apply what changed (the window its size, vsync, frame cap; the
// audio its volumes), so a change applies at once wherever it comes from.
//
// The file is kept as prefs.json is, through DurableFile (durable_file.h): saves are atomic
// and written through a symlink; only "no such file" is a first run; a file that exists but
// cannot be read stops the store (read_error()) and is never written. A damaged file (not
// JSON, over 1 MiB, nested too deep, an unusable value) is first copied aside as a new
// "settings.json.corrupt-<unix seconds>[-n]" (never over an earlier copy), then the values
// that could be read are saved as the new file.
class SettingsStore {
public:
    // Keeps the settings in memory only: defaults, nothing read or written.
    SettingsStore() = default;
    // Reads `path` now (and salvages a damaged file at once); `log` gets the problems and
    // failed writes. `log` and `fs` must outlive the store.
    SettingsStore(std::filesystem::path path, DebugLog& log, FileSystem& fs = real_file_system());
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
    // Why the last save failed; empty while saves succeed.
    [[nodiscard]] const std::string& save_error() const { return save_error_; }
    // Non-empty when the file exists but could not be read (the run must not go on and
    // overwrite it): "<file>: <the system's reason>".
    [[nodiscard]] const std::string& read_error() const { return read_error_; }
    // The problems of a damaged file, and where its copy was kept (empty when none).
    [[nodiscard]] const std::vector<std::string>& problems() const { return problems_; }
    [[nodiscard]] const std::filesystem::path& kept_copy() const;

private:
    bool write();
    std::filesystem::path path_;
    std::optional<DurableFile> file_;  // none: in memory only, or a file that must be left alone
    DebugLog* log_ = nullptr;
    GameSettings settings_;
    std::uint64_t revision_ = 1;
    bool dirty_ = false;
    bool place_dirty_ = false;
    std::string save_error_;
    std::string read_error_;
    std::vector<std::string> problems_;
};

// The settings directory: `config_dir` when not empty, else $XDG_CONFIG_HOME/convoy, else
// $HOME/.config/convoy.
[[nodiscard]] std::filesystem::path resolve_config_dir(const std::string& config_dir);

}  // namespace convoy
