/*
 * Fans each log line out to a list of callable sinks, and supplies two kinds: one writes to a C
 * stream, the other stores lines in memory for searching.
 */
#include "platform/core/debug_log.h"

#include <algorithm>
#include <utility>

namespace convoy {

void DebugLog::write(const std::string& line) {
    for (const auto& sink : sinks_) {
        if (sink) {
            sink(line);
        }
    }
}

void DebugLog::set_sink(Sink sink) {
    // Cleared before the test, so a null sink leaves the list empty.
    sinks_.clear();
    if (sink) {
        sinks_.push_back(std::move(sink));
    }
}

void DebugLog::add_sink(Sink sink) {
    if (sink) {
        sinks_.push_back(std::move(sink));
    }
}

DebugLog::Sink DebugLog::stream_sink(std::FILE* stream) {
    // Only the pointer is captured: the stream must stay open while the sink is in use.
    return [stream](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    };
}

DebugLog::Sink CapturingLogSink::sink() {
    // Captures this object's address, so it must outlive the sink.
    return [this](const std::string& line) { lines_.push_back(line); };
}

std::size_t CapturingLogSink::count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

long CapturingLogSink::find(const std::string& line, std::size_t from) const {
    for (std::size_t i = from; i < lines_.size(); ++i) {
        if (lines_[i] == line) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace convoy
