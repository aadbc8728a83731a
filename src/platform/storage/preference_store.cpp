#include "platform/storage/preference_store.h"

#include <utility>

#include "platform/core/debug_log.h"

namespace convoy {

namespace {

// Problems written to the log one per line, up to this many; a file with thousands of bad
// keys must not flood the log.
constexpr std::size_t kMostProblemLines = 10;

}  // namespace

bool PreferenceStore::has_key(const std::string& key) const {
    return values_.count(key) != 0;
}

std::int32_t PreferenceStore::get_int(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PreferenceStore::set_int(const std::string& key, std::int32_t value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

FilePreferenceStore::FilePreferenceStore(std::filesystem::path path, DebugLog& log, FileSystem& fs)
    : file_(std::move(path), fs), log_(&log) {
    file_.remove_stale_temporaries();
    const std::string name = file_.path().string();
    FileRead read = file_.read();
    switch (read.state) {
        case FileRead::State::kAbsent:
            return;  // a first run
        case FileRead::State::kUnreadable:
            read_error_ = read.error.message();
            log.write("warning: preferences file " + name + " cannot be read (" + read.error.reason +
                      "); it is left as it is");
            return;
        case FileRead::State::kTooLarge:
            problems_.push_back("larger than " + std::to_string(kDurableFileLimit / 1024 / 1024) +
                                " MiB, which no preferences file is");
            break;
        case FileRead::State::kRead: {
            PreferenceLoad load = parse_preferences(read.text);
            values_ = std::move(load.values);
            problems_ = std::move(load.problems);
            break;
        }
    }
    if (problems_.empty()) {
        return;
    }
    for (std::size_t i = 0; i < problems_.size() && i < kMostProblemLines; ++i) {
        log.write("warning: preferences file " + name + ": " + problems_[i]);
    }
    if (problems_.size() > kMostProblemLines) {
        log.write("warning: preferences file " + name + ": and " +
                  std::to_string(problems_.size() - kMostProblemLines) + " more problem(s)");
    }
    // Salvage: the damaged file is copied aside before the readable values replace it.
    file_.keep_damaged_copy();
    dirty_ = true;
    if (flush()) {
        log.write("warning: preferences file " + name + " was kept as " + quarantined().string() +
                  "; starting with " + std::to_string(values_.size()) + " readable value(s)");
    } else {
        log.write("warning: preferences file " + name +
                  " is damaged and is not replaced until a copy of it is kept; starting with " +
                  std::to_string(values_.size()) + " readable value(s)");
    }
}

FilePreferenceStore::~FilePreferenceStore() {
    flush();
}

bool FilePreferenceStore::flush() {
    if (!read_error_.empty()) {
        return false;
    }
    if (!dirty_) {
        return true;
    }
    if (std::optional<FileError> error = file_.save(format_preferences(values_))) {
        // Logged once per failing stretch; the values stay pending for the next frame.
        if (save_problem_.empty()) {
            log_->write("warning: preferences not saved: " + error->message());
        }
        save_problem_ = error->reason;
        save_error_ = error->message();
        ++failed_saves_;
        return false;
    }
    if (!save_problem_.empty()) {
        log_->write("preferences saved to " + file_.path().string() + " after " +
                    std::to_string(failed_saves_) + " failed attempt(s)");
    }
    save_problem_.clear();
    save_error_.clear();
    dirty_ = false;
    return true;
}

}  // namespace convoy
