/*
 * Appends each entry to a file as one line of JSON and keeps it in memory even if that fails.
 */
#include "platform/ads/ad_journal.h"

#include <system_error>
#include <utility>

#include "platform/debug_log.h"

namespace convoy {

AdJournal::AdJournal(const std::filesystem::path& data_dir, DebugLog& log)
    : file_(data_dir / kAdJournalFile), log_(&log) {
    std::error_code error;
    // With an error code this does not throw on a failed create; the unopened stream then shows at
    // the first write().
    std::filesystem::create_directories(data_dir, error);
    out_.open(file_, std::ios::app);
}

void AdJournal::write(nlohmann::json entry) {
    if (!file_.empty()) {
        out_ << entry.dump() << '\n';
        out_.flush();
        // A failed stream stays failed, so reported_ limits this to one message.
        if (!out_ && !reported_) {
            reported_ = true;
            if (log_ != nullptr) {
                log_->write("ad journal: cannot write " + file_.string() +
                            "; entries are kept in memory only");
            }
        }
    }
    // Moved last, as dump() above still reads it.
    entries_.push_back(std::move(entry));
}

}  // namespace convoy
