#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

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
    // Kept in memory only (tests).
    AdJournal() = default;
    // Appends to DIR/ads.jsonl (`data_dir` is created when missing). A file that cannot be
    // written is reported once on `log`; entries are still kept in memory.
    AdJournal(const std::filesystem::path& data_dir, DebugLog& log);

    // Writes one entry (a JSON object) as one line, flushed at once so that a crash loses
    // nothing written before it.
    void write(nlohmann::json entry);

    // Every entry of this run, in order.
    [[nodiscard]] const std::vector<nlohmann::json>& entries() const { return entries_; }
    // The file written, empty for a journal in memory.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    DebugLog* log_ = nullptr;
    std::ofstream out_;
    std::vector<nlohmann::json> entries_;
    bool reported_ = false;
};

// The journal's file name in a data directory.
inline constexpr const char* kAdJournalFile = "ads.jsonl";

}  // namespace convoy
