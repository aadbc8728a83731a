/*
 * Turns each event into a JSON object, keeps the event in memory and appends the object as one
 * line to a file. The three public calls differ only in the kind they hand to send(), which does
 * the work.
 */
#include "platform/net/analytics.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/debug_log.h"

namespace convoy {

Analytics::Analytics(std::filesystem::path data_dir, DebugLog& log)
    : file_(data_dir / "analytics.jsonl"), log_(log) {
    // The error is not looked at here; if the directory is missing, the open in send() fails and
    // is reported there.
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
}

void Analytics::level_start(const std::string& level_name, const AnalyticsData& data) {
    send({"level_start", level_name, data});
}

void Analytics::level_complete(const std::string& level_name, const AnalyticsData& data) {
    send({"level_complete", level_name, data});
}

void Analytics::custom_event(const std::string& event_name, const AnalyticsData& data) {
    send({"custom", event_name, data});
}

void Analytics::send(AnalyticsEvent event) {
    nlohmann::json data = nlohmann::json::object();
    for (const auto& [key, value] : event.data) {
        std::visit([&data, &key = key](const auto& v) { data[key] = v; }, value);
    }
    const nlohmann::json line = {{"kind", event.kind}, {"name", event.name}, {"data", data}};
    events_.push_back(std::move(event));
    std::ofstream out(file_, std::ios::app);
    out << line.dump() << '\n';
    out.flush();
    // reported_ stays set, so later failures are silent, though each call still tries to open the
    // file again.
    if (!out && !reported_) {
        reported_ = true;
        log_.write("analytics: cannot write " + file_.string() + "; events are kept in memory only");
    }
}

}  // namespace convoy
