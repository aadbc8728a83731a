/*
 * Holds integer preferences in a map and, in the file-backed store, mirrors that map in one JSON
 * file. The constructor reads the file once, after clearing leftover temporaries, and keeps the
 * entries that parse. From then on the map is the truth: set_int marks it dirty on a real change,
 * and flush writes the whole map out again and clears the mark only when the write succeeded. The
 * destructor flushes one last time.
 */
#include "platform/preference_store.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/debug_log.h"

namespace convoy {

bool PreferenceStore::has_key(const std::string& key) const {
    return values_.count(key) != 0;
}

std::int32_t PreferenceStore::get_int(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PreferenceStore::set_int(const std::string& key, std::int32_t value) {
    // try_emplace leaves an existing value alone, so the old number is still there to compare
    // with. Setting the same value every frame thus causes no disk write, while a new key counts
    // as a change even at 0, because has_key now answers differently.
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

PreferenceLoad parse_preferences(const std::string& text) {
    PreferenceLoad load;
    // Without exceptions, bad text, an empty file included, comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        load.problems.emplace_back("not valid JSON");
        return load;
    }
    // An array is valid JSON too, and items() would hand out its indexes as keys.
    if (!doc.is_object()) {
        load.problems.emplace_back("not a JSON object of key to integer");
        return load;
    }
    for (const auto& [key, value] : doc.items()) {
        bool fits = false;
        std::int64_t v = 0;
        // False for 3.0 as well: a number written as a fraction is reported even when it is whole.
        if (value.is_number_integer()) {
            if (value.is_number_unsigned()) {
                auto u = value.get<std::uint64_t>();
                // Compared as unsigned before any cast: 18446744073709551615 turned into a signed
                // value first would be -1 and pass as a sound entry.
                fits = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
                v = fits ? static_cast<std::int64_t>(u) : 0;
            } else {
                v = value.get<std::int64_t>();
                fits = v >= std::numeric_limits<std::int32_t>::min() &&
                       v <= std::numeric_limits<std::int32_t>::max();
            }
        }
        if (fits) {
            load.values[key] = static_cast<std::int32_t>(v);
        } else {
            load.problems.push_back("key \"" + key + "\": " + value.dump() + " is not a 32-bit integer");
        }
    }
    return load;
}

namespace {

bool fsync_path(const std::filesystem::path& p, int flags) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(std::filesystem::path path, DebugLog& log)
    : path_(std::move(path)), log_(&log) {
    remove_stale_temporaries();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return;  // no file yet: a first run
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    PreferenceLoad load = parse_preferences(text.str());
    values_ = std::move(load.values);
    if (load.problems.empty()) {
        return;
    }
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // += appends to the name without a separator, so the moved file stays in the same directory
    // and the rename never crosses file systems.
    quarantined_ = path_;
    quarantined_ += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path_, quarantined_, ec);
    std::string where =
        ec ? "could not be moved aside (" + ec.message() + ")" : "was kept as " + quarantined_.string();
    if (ec) {
        // An empty path tells callers of quarantined() that nothing was moved.
        quarantined_.clear();
    }
    for (const auto& problem : load.problems) {
        log.write("warning: preferences file " + path_.string() + ": " + problem);
    }
    log.write("warning: preferences file " + path_.string() + " " + where + "; starting with " +
              std::to_string(values_.size()) + " readable value(s)");
    // What was readable is written back at the next flush, so the store stays consistent.
    dirty_ = true;
}

// Saves changes made since the last flush. A failure here still writes to the log, which is why
// the log has to outlive the store.
FilePreferenceStore::~FilePreferenceStore() {
    flush();
}

bool FilePreferenceStore::flush() {
    if (!dirty_) {
        return true;
    }
    std::string error;
    if (!write_atomically(path_, values_, error)) {
        // Logged once per failing stretch; the values stay pending for the next frame.
        if (!write_failure_reported_) {
            log_->write("warning: preferences not saved: " + error);
            write_failure_reported_ = true;
        }
        return false;
    }
    // Arms the warning again: fail, fail, success, fail logs two warnings.
    write_failure_reported_ = false;
    dirty_ = false;
    return true;
}

bool FilePreferenceStore::write_atomically(const std::filesystem::path& path,
                                           const std::map<std::string, std::int32_t>& values,
                                           std::string& error) {
    // Starts as an object so that an empty map is written as {} and not as null, which
    // parse_preferences would refuse.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        doc[key] = value;
    }
    std::string text = doc.dump() + "\n";
    std::filesystem::path tmp = path;
    // The process id keeps two running processes from writing into one temporary file. The ".tmp-"
    // part must match the prefix in remove_stale_temporaries.
    tmp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only part of the text: if 60 of 100 bytes went out, the next round starts
        // at byte 60 and asks for 40.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The message is built before close and unlink, since either may change errno.
            error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a power cut could leave the real name
    // on an incomplete file.
    if (::fsync(fd) != 0) {
        error = "cannot sync " + tmp.string() + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is durable only once the directory entry is.
    auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    fsync_path(dir, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace convoy

namespace convoy {

void FilePreferenceStore::remove_stale_temporaries() const {
    // A run killed mid-write leaves its temporary file behind; the real file is intact.
    std::error_code ec;
    auto dir = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    const std::string prefix = path_.filename().string() + ".tmp-";
    // With ec passed in, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        // rfind from position 0 tests for a leading match only, so "prefs.json.tmp-42" goes and
        // "prefs.json.corrupt-42" stays.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

}  // namespace convoy
