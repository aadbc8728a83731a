/*
 * Checks that integer preferences survive restarts, damaged files, killed writers and failed
 * writes. Each test works in its own temporary directory, and the store tests capture the log, so
 * that both the file's content and the reported messages can be examined. Values set on a store
 * are pending until flush writes them; a new store on the same path, or parse_preferences on the
 * file's text, then shows what really reached the disk.
 */
#include "platform/preference_store.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/debug_log.h"
#include "support/temp_dir.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

// Reads raw bytes, so a comparison with the original text is exact. A file that cannot be opened
// yields an empty string, not an error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces earlier content. The stream closes on return, so a store opened afterwards sees the
// whole text.
void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

struct Logged {
    DebugLog log;
    CapturingLogSink lines;
    Logged() { log.set_sink(lines.sink()); }
};

TEST(FilePreferenceStore, ValuesSurviveARestart) {
    TempDir dir;
    Logged l;
    fs::path file = dir.path() / "prefs.json";
    {
        FilePreferenceStore store(file, l.log);
        EXPECT_FALSE(store.has_key("cash"));
        store.set_int("cash", 1200);
        store.set_int("levelno", -3);
        EXPECT_TRUE(store.flush());
    }
    // The first store is gone by now, so these values can only have come from the file.
    FilePreferenceStore again(file, l.log);
    EXPECT_EQ(again.get_int("cash"), 1200);
    EXPECT_EQ(again.get_int("levelno"), -3);
    EXPECT_EQ(again.get_int("missing", 7), 7);
    EXPECT_TRUE(l.lines.lines().empty());
}

struct DamagedCase {
    const char* name;
    const char* text;
    int readable_values;  // entries that survive the damage
};

class DamagedPreferences : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPreferences, AreKeptAsideWithAWarningAndTheRunStarts) {
    TempDir dir;
    Logged l;
    fs::path file = dir.path() / "prefs.json";
    write_file(file, GetParam().text);
    FilePreferenceStore store(file, l.log);
    // Damage to the syntax loses everything, even the complete cash entry in the truncated case.
    // In a well-formed object only the bad entries go: 99999999999 does not fit 32 bits, but
    // levelno = 2 beside it is kept, giving 1.
    EXPECT_EQ(static_cast<int>(store.values().size()), GetParam().readable_values);
    ASSERT_FALSE(store.quarantined().empty());
    EXPECT_EQ(read_file(store.quarantined()), GetParam().text);  // nothing is lost
    ASSERT_FALSE(l.lines.lines().empty());
    EXPECT_NE(l.lines.lines().front().find("warning: preferences file"), std::string::npos);
    EXPECT_NE(l.lines.lines().back().find("was kept as " + store.quarantined().string()), std::string::npos);
    // The store works and writes a sound file again.
    store.set_int("cash", 5);
    // The flush must succeed before the file is read back, or the checks below would examine a
    // file that was never rewritten.
    ASSERT_TRUE(store.flush());
    PreferenceLoad reread = parse_preferences(read_file(file));
    EXPECT_TRUE(reread.problems.empty());
    EXPECT_EQ(reread.values.at("cash"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPreferences,
    ::testing::Values(DamagedCase{"truncated", "{\"cash\": 1200, \"levelno\"", 0},
                      DamagedCase{"not_json", "cash=1200", 0}, DamagedCase{"array", "[1, 2]", 0},
                      DamagedCase{"out_of_range", "{\"cash\": 99999999999, \"levelno\": 2}", 1},
                      DamagedCase{"not_integer", "{\"cash\": \"lots\", \"levelno\": 2.5, \"vehicle\": 1}",
                                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceParsing, AcceptsTheInt32RangeExactly) {
    PreferenceLoad load = parse_preferences(R"({"a": 2147483647, "b": -2147483648, "c": 2147483648})");
    EXPECT_EQ(load.values.at("a"), 2147483647);
    // Written as a subtraction because 2147483648, without its sign, does not fit an int.
    EXPECT_EQ(load.values.at("b"), -2147483647 - 1);
    EXPECT_EQ(load.values.count("c"), 0U);
    ASSERT_EQ(load.problems.size(), 1U);
    EXPECT_NE(load.problems[0].find("\"c\""), std::string::npos);
}

// A process killed at any moment of a write leaves the old or the new content.
TEST(FilePreferenceStore, AKillMidWriteLeavesOldOrNewContent) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    std::map<std::string, std::int32_t> old_values;
    std::map<std::string, std::int32_t> new_values;
    for (int i = 0; i < 400; ++i) {
        // Old values are zero or more and new ones below zero (key0 is 0 or -1), so no key has the
        // same value in both maps and a mixture of the two would equal neither.
        old_values["key" + std::to_string(i)] = i;
        new_values["key" + std::to_string(i)] = -i - 1;
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 25; ++round) {
        std::string error;
        // Every round starts from a complete old file, whatever the previous kill left behind.
        ASSERT_TRUE(FilePreferenceStore::write_atomically(file, old_values, error)) << error;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string e;
            // The child never leaves this loop, so it cannot return into the test runner; only the
            // kill ends it. Alternating the two contents lets the kill land in a write in either
            // direction.
            for (;;) {
                FilePreferenceStore::write_atomically(file, new_values, e);
                FilePreferenceStore::write_atomically(file, old_values, e);
            }
        }
        // Waits 200 to 3199 microseconds, so that kills fall at different points of the writes.
        // The fixed seed repeats the delays, though not the exact scheduling.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
        ::kill(child, SIGKILL);
        // Waiting for the child ensures that it is dead before the file is read, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        PreferenceLoad load = parse_preferences(read_file(file));
        ASSERT_TRUE(load.problems.empty()) << "round " << round;
        EXPECT_TRUE(load.values == old_values || load.values == new_values) << "round " << round;
    }
    // The next run tidies the dead writer's temporary file away and reads the real one.
    Logged l;
    FilePreferenceStore store(file, l.log);
    // Both maps hold the same 400 keys, so the size is right whichever content the last kill left.
    EXPECT_EQ(store.values().size(), old_values.size());
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "prefs.json");
    }
}

TEST(FilePreferenceStore, AFailedWriteIsReportedOnceAndKeptPending) {
    TempDir dir;
    Logged l;
    // The parent directory does not exist, so flush fails until it is created below.
    FilePreferenceStore store(dir.path() / "missing-dir" / "prefs.json", l.log);
    store.set_int("cash", 1);
    EXPECT_FALSE(store.flush());
    // The second failure still returns false but adds no log line, which the count of 1 below
    // confirms.
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(l.lines.lines().size(), 1U);
    fs::create_directory(dir.path() / "missing-dir");
    // No value is set again here: the one kept pending since the first failure is what gets
    // written.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
}

}  // namespace
}  // namespace convoy
