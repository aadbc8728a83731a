#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

protected:
    std::map<std::string, std::int32_t> values_;
    bool dirty_ = false;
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

// Result of reading a preferences file.
struct PreferenceLoad {
    std::map<std::string, std::int32_t> values;
    // One message per problem found ("not valid JSON: ...", "key \"cash\": not a 32-bit
    // integer"); empty when the file was sound or absent.
    std::vector<std::string> problems;
    bool file_existed = false;
};

// Parses the prefs.json format: one JSON object from key to 32-bit integer. Entries that
// are not 32-bit integers are left out and reported; text that is not a JSON object gives
// no values and one problem.
[[nodiscard]] PreferenceLoad parse_preferences(const std::string& text);

// Durable store in one JSON file (DIR/prefs.json). Writes go to a temporary file in the
// same directory, are fsynced, then renamed over the old file, so an interrupted write
// leaves either the old or the new content. A damaged file is moved aside as
// "<file>.corrupt-<unix time>" with a warning on the log, and the sound entries are kept.
class FilePreferenceStore final : public PreferenceStore {
public:
    // Reads `path` now. Problems, and a failed write, are logged on `log`, which must outlive
    // the store.
    FilePreferenceStore(std::filesystem::path path, DebugLog& log);
    ~FilePreferenceStore() override;
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    bool flush() override;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Where the damaged file was moved, if it was.
    [[nodiscard]] const std::filesystem::path& quarantined() const { return quarantined_; }

    // Writes `values` to `path` atomically (temporary file, fsync, rename, fsync of the
    // directory). Returns false with `error` set when any step failed.
    static bool write_atomically(const std::filesystem::path& path,
                                 const std::map<std::string, std::int32_t>& values, std::string& error);

private:
    void remove_stale_temporaries() const;
    std::filesystem::path path_;
    std::filesystem::path quarantined_;
    DebugLog* log_ = nullptr;
    bool write_failure_reported_ = false;
};

}  // namespace convoy
