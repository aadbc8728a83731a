/*
 * Loads the settings once at construction, holds them in memory and saves them through a
 * DurableFile. Edits only raise flags: change() sets dirty_, note_window_place() sets
 * place_dirty_, and a later flush() or flush_all() reaches write(), which saves the whole of
 * settings_ and clears both. An empty file_ means nothing is saved, either for an in-memory store
 * or after an unreadable file.
 */
#include "platform/storage/settings_store.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/core/debug_log.h"

namespace convoy {

namespace fs = std::filesystem;

SettingsStore::SettingsStore(fs::path path, DebugLog& log, FileSystem& file_system)
    : path_(std::move(path)), log_(&log) {
    DurableFile file(path_, file_system);
    FileRead read = file.read();
    switch (read.state) {
        case FileRead::State::kAbsent:
            file_.emplace(std::move(file));
            return;  // a first run with the defaults
        case FileRead::State::kUnreadable:
            read_error_ = read.error.message();
            return;  // no file object: nothing is ever written over it
        case FileRead::State::kTooLarge:
            // Nothing is parsed here, so settings_ keeps its defaults and those are what the flush
            // below saves.
            problems_.push_back("larger than " + std::to_string(kDurableFileLimit) + " bytes");
            break;
        case FileRead::State::kRead: {
            SettingsLoad load = parse_settings(read.text);
            settings_ = load.settings;
            problems_ = std::move(load.problems);
            break;
        }
    }
    file_.emplace(std::move(file));
    if (problems_.empty()) {
        return;
    }
    for (const std::string& problem : problems_) {
        log.write("warning: settings file " + path_.string() + ": " + problem);
    }
    file_->keep_damaged_copy();
    // Loading leaves nothing pending; without this flag flush() would return true and write
    // nothing.
    dirty_ = true;
    if (flush()) {
        log.write("warning: settings file " + path_.string() + " was copied to " + kept_copy().string() +
                  "; the values that could be read are kept");
    }
}

SettingsStore::~SettingsStore() {
    flush_all();
}

const fs::path& SettingsStore::kept_copy() const {
    // Static, so the returned reference stays valid when there is no file.
    static const fs::path none;
    return file_ ? file_->damaged_copy() : none;
}

void SettingsStore::change(const std::function<void(GameSettings&)>& edit) {
    GameSettings next = settings_;
    edit(next);
    // An edit that ends with equal values raises neither the revision nor a pending save.
    if (next == settings_) {
        return;
    }
    settings_ = next;
    ++revision_;
    dirty_ = true;
}

void SettingsStore::note_window_place(int width, int height, int x, int y) {
    GameSettings& s = settings_;
    // Clamped before comparing: a height of 200 is kept as 320, so a second report of 200 matches
    // and leaves nothing pending.
    const int w = std::clamp(width, kMinWindowSide, kMaxWindowSide);
    const int h = std::clamp(height, kMinWindowSide, kMaxWindowSide);
    if (s.window_width == w && s.window_height == h && s.window_x == x && s.window_y == y) {
        return;
    }
    s.window_width = w;
    s.window_height = h;
    s.window_x = x;
    s.window_y = y;
    place_dirty_ = true;
}

bool SettingsStore::flush() {
    // A moved window alone returns true here with no save; its place goes out with the next other
    // change or flush_all().
    return !dirty_ || write();
}

bool SettingsStore::flush_all() {
    return !(dirty_ || place_dirty_) || write();
}

bool SettingsStore::write() {
    if (!file_) {
        // With no file a change counts as done, so callers see success.
        dirty_ = false;
        place_dirty_ = false;
        return true;
    }
    // The config directory is made on the first save (a first run has none).
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (std::optional<FileError> failed = file_->save(settings_json(settings_))) {
        // Logged once per failing stretch; the change stays pending for the next flush.
        if (save_error_.empty() && log_ != nullptr) {
            log_->write("warning: settings not saved: " + failed->message());
        }
        save_error_ = failed->message();
        return false;
    }
    // An empty save_error_ lets the next failure be logged again.
    save_error_.clear();
    dirty_ = false;
    place_dirty_ = false;
    return true;
}

fs::path resolve_config_dir(const std::string& config_dir) {
    if (!config_dir.empty()) {
        return config_dir;
    }
    // An empty variable counts as unset and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg) / "convoy";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".config" / "convoy";
}

}  // namespace convoy
