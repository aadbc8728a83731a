#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace convoy {

class DebugLog;

// The ad journal: one JSON object per line in DIR/ads.jsonl, beside analytics.jsonl, for
// every request, fill, failure, show, close, reward, expiry and game break of the ad layer
// (the entries are made by MediationTracker). A run appends to the file after a "run" line,
// so that the report can read several runs. Reached as an engine service:
// engine.services().set<AdJournal>(...). Main thread only.
class AdJournal {
public:
    // How many of the latest entries stay in memory (the file has them all): enough for
    // the debugger's account of a button press, and a long run's memory stays flat.
    static constexpr std::size_t kRecentEntries = 256;

    // Kept in memory only (tests).
    AdJournal() = default;
    // Appends to DIR/ads.jsonl (`data_dir` is created when missing). A file that cannot be
    // written is reported once on `log`; the latest entries are still kept in memory.
    AdJournal(const std::filesystem::path& data_dir, DebugLog& log);

    // Writes one entry (a JSON object) as one line, flushed at once so that a crash loses
    // nothing written before it.
    void write(nlohmann::json entry);

    // The latest kRecentEntries entries of this run, oldest first.
    [[nodiscard]] const std::deque<nlohmann::json>& recent() const { return recent_; }
    // Every entry written in this run.
    [[nodiscard]] std::size_t written() const { return written_; }
    // The file written, empty for a journal in memory.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    DebugLog* log_ = nullptr;
    std::ofstream out_;
    std::deque<nlohmann::json> recent_;
    std::size_t written_ = 0;
    bool reported_ = false;
};

// The journal's file name in a data directory.
inline constexpr const char* kAdJournalFile = "ads.jsonl";

}  // namespace convoy
