/*
 * Checks that each analytics event ends up both in memory and as a line of JSON on disk, and that
 * a failing file costs one log message, not one per event. The log's sink is captured so that
 * those messages can be counted.
 */
#include "platform/net/analytics.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/debug_log.h"

namespace convoy {
namespace {

TEST(Analytics, EachEventIsOneJsonLineWithItsKindNameAndData) {
    const auto dir = std::filesystem::temp_directory_path() / "convoy-analytics-test";
    // Leftovers from an aborted run would come first in the file and be read as this run's events.
    std::filesystem::remove_all(dir);
    DebugLog log;
    CapturingLogSink lines;
    log.set_sink(lines.sink());
    Analytics analytics(dir / "nested", log);
    analytics.level_start("level_start", {{"level_index", 1}});
    analytics.custom_event("level_fail", {{"level_index", 3}});
    // Read while analytics is still alive, so each event must have reached the file by the time
    // its call returns.
    std::ifstream in(dir / "nested" / "analytics.jsonl");
    std::string first;
    std::string second;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    const auto a = nlohmann::json::parse(first);
    const auto b = nlohmann::json::parse(second);
    EXPECT_EQ(a["kind"], "level_start");
    EXPECT_EQ(a["name"], "level_start");
    EXPECT_EQ(a["data"]["level_index"], 1);
    EXPECT_EQ(b["kind"], "custom");
    EXPECT_EQ(b["name"], "level_fail");
    EXPECT_EQ(b["data"]["level_index"], 3);
    EXPECT_EQ(analytics.events().size(), 2u);
    EXPECT_TRUE(lines.lines().empty());
    std::filesystem::remove_all(dir);
}

TEST(Analytics, UnwritableFileIsReportedOnceAndEventsAreKept) {
    DebugLog log;
    CapturingLogSink lines;
    log.set_sink(lines.sink());
    // On Linux, /proc doesn't let directories be created, so opening the file there fails.
    Analytics analytics("/proc/convoy-no-such-dir", log);
    analytics.custom_event("mode_num", {{"mode_index", 2}});
    analytics.custom_event("mode_num", {{"mode_index", 3}});
    EXPECT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(lines.lines().size(), 1u);
}

}  // namespace
}  // namespace convoy
