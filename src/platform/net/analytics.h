#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace convoy {

class DebugLog;

using AnalyticsValue = std::variant<int, double, bool, std::string>;
using AnalyticsData = std::map<std::string, AnalyticsValue>;

struct AnalyticsEvent {
    std::string kind;  // "level_start", "level_complete", "custom"
    std::string name;
    AnalyticsData data;
};

// The analytics service: standard level events and custom events, each one JSON line in
// DIR/analytics.jsonl ({"kind": ..., "name": ..., "data": {...}}). Reached as an engine
// service: engine.services().set<Analytics>(...). Main thread only.
class Analytics {
public:
    // `data_dir` is created when missing. A file that cannot be written is reported once
    // on `log`; events are still kept in memory.
    Analytics(std::filesystem::path data_dir, DebugLog& log);

    void level_start(const std::string& level_name, const AnalyticsData& data);
    void level_complete(const std::string& level_name, const AnalyticsData& data);
    void custom_event(const std::string& event_name, const AnalyticsData& data);

    // Every event sent in this run, in order.
    [[nodiscard]] const std::vector<AnalyticsEvent>& events() const { return events_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    void send(AnalyticsEvent event);
    std::filesystem::path file_;
    DebugLog& log_;
    std::vector<AnalyticsEvent> events_;
    bool reported_ = false;
};

}  // namespace convoy
