#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/durable_file.h"
#include "platform/storage/file_system.h"
#include "platform/storage/preference_format.h"

namespace convoy {

class DebugLog;

// Persistent integer values by string key. The game only sets values; the engine calls
// flush() at the end of every frame, so each change reaches durable storage by the end of
// the frame in which it was made.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    [[nodiscard]] bool has_key(const std::string& key) const;
    // The stored value, or `fallback` when the key is absent.
    [[nodiscard]] std::int32_t get_int(const std::string& key, std::int32_t fallback = 0) const;
    void set_int(const std::string& key, std::int32_t value);
    [[nodiscard]] const std::map<std::string, std::int32_t>& values() const { return values_; }

    // Writes pending changes to the backend; returns false when the write failed (the
    // change stays pending and is tried again at the next flush).
    virtual bool flush() { return true; }
    [[nodiscard]] bool dirty() const { return dirty_; }
    // The system's reason why the last save failed ("No space left on device"); empty while
    // saves succeed. Valid until the next flush().
    [[nodiscard]] const std::string& save_problem() const { return save_problem_; }

protected:
    std::map<std::string, std::int32_t> values_;
    bool dirty_ = false;
    std::string save_problem_;
};

// Keeps values in memory only (tests, or a run without a data directory).
class MemoryPreferenceStore final : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;
    explicit MemoryPreferenceStore(std::map<std::string, std::int32_t> initial) {
        values_ = std::move(initial);
    }
    bool flush() override {
        dirty_ = false;
        return true;
    }
};

// Durable store in one JSON file (DIR/prefs.json), kept through DurableFile
// (durable_file.h): saves are atomic and written through a symlink; only "no such file" is a
// first run. A file that cannot be read stops the store (read_error()): it never writes, so
// the file is left exactly as it was. A damaged file (bad JSON, too deep, over 1 MiB, bad
// values) is first copied aside as "<file>.corrupt-<unix seconds>[-n]", then its readable
// values are saved as the new file. A failed save is retried at every flush and shown by
// save_problem() until one succeeds.
//
// Create the store only while holding the data directory's lock (data_dir_lock.h): it
// removes temporary files that a killed writer left behind.
class FilePreferenceStore final : public PreferenceStore {
public:
    // Reads `path` now, and salvages a damaged file at once. Problems, and failed saves, are
    // logged on `log`; `log` and `fs` must outlive the store.
    FilePreferenceStore(std::filesystem::path path, DebugLog& log, FileSystem& fs = real_file_system());
    ~FilePreferenceStore() override;
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    bool flush() override;
    [[nodiscard]] const std::filesystem::path& path() const { return file_.path(); }
    // Why the file could not be read ("cannot open DIR/prefs.json: Permission denied");
    // empty when it was read or absent. A store with a read error holds no values and never
    // writes.
    [[nodiscard]] const std::string& read_error() const { return read_error_; }
    // What was wrong with a damaged file (empty when it was sound or absent).
    [[nodiscard]] const std::vector<std::string>& problems() const { return problems_; }
    // Where the damaged file was copied, once it was.
    [[nodiscard]] const std::filesystem::path& quarantined() const { return file_.damaged_copy(); }
    // The whole message of the last failed save ("cannot write DIR/prefs.json.tmp-42: No
    // space left on device"); empty while saves succeed.
    [[nodiscard]] const std::string& save_error() const { return save_error_; }
    // Saves that failed so far in this run.
    [[nodiscard]] int failed_saves() const { return failed_saves_; }

private:
    DurableFile file_;
    DebugLog* log_ = nullptr;
    std::string read_error_;
    std::vector<std::string> problems_;
    std::string save_error_;
    int failed_saves_ = 0;
};

}  // namespace convoy
