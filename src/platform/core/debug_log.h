#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace convoy {

// The developer log: one line per message, written exactly as given. Lines go to every
// sink; the default sink is standard error.
class DebugLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    void write(const std::string& line);
    // Replaces all sinks with `sink` (null: the log is discarded).
    void set_sink(Sink sink);
    void add_sink(Sink sink);

    // A sink that writes each line plus '\n' to a C stream (stderr, an opened log file).
    [[nodiscard]] static Sink stream_sink(std::FILE* stream);

private:
    std::vector<Sink> sinks_{stream_sink(stderr)};
};

// A sink that keeps every line, for tests and the headless summary.
class CapturingLogSink {
public:
    [[nodiscard]] DebugLog::Sink sink();
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    // Number of lines equal to `line`.
    [[nodiscard]] std::size_t count(const std::string& line) const;
    // True when some line equals `line`.
    [[nodiscard]] bool contains(const std::string& line) const { return count(line) > 0; }
    // Index of the first line equal to `line` at or after `from`, or -1.
    [[nodiscard]] long find(const std::string& line, std::size_t from = 0) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace convoy
