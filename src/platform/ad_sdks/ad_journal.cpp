/*
 * Appends ad events as JSON lines to a file and keeps the latest ones in memory. The constructor
 * opens the file and marks the start of a run; write() then serves both stores, and a file failure
 * does not stop the memory one.
 */
#include "platform/ad_sdks/ad_journal.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "platform/core/debug_log.h"

namespace convoy {

AdJournal::AdJournal(const std::filesystem::path& data_dir, DebugLog& log)
    : file_(data_dir / kAdJournalFile), log_(&log) {
    std::error_code error;
    // The error code keeps a file system failure from throwing; it surfaces later as a failed
    // stream in write().
    std::filesystem::create_directories(data_dir, error);
    out_.open(file_, std::ios::app);
    // Each run starts with its own line, so a report can tell the runs of one file apart.
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    out_ << nlohmann::json{{"event", "run"},
                           {"started", std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count()}}
                .dump()
         << '\n';
    out_.flush();
}

void AdJournal::write(nlohmann::json entry) {
    if (!file_.empty()) {
        out_ << entry.dump() << '\n';
        out_.flush();
        // A failed stream stays failed, so without reported_ each further entry would log the
        // message again.
        if (!out_ && !reported_) {
            reported_ = true;
            if (log_ != nullptr) {
                log_->write("ad journal: cannot write " + file_.string() +
                            "; entries are kept in memory only");
            }
        }
    }
    ++written_;
    recent_.push_back(std::move(entry));
    if (recent_.size() > kRecentEntries) {
        recent_.pop_front();
    }
}

}  // namespace convoy
