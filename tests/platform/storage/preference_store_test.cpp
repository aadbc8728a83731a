#include "platform/storage/preference_store.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/debug_log.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;

using testing::FaultyFileSystem;
using testing::TempDir;
using Values = std::map<std::string, std::int32_t>;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names in `dir` that start with `prefix`.
std::vector<fs::path> files_named(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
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
    FilePreferenceStore again(file, l.log);
    EXPECT_EQ(again.get_int("cash"), 1200);
    EXPECT_EQ(again.get_int("levelno"), -3);
    EXPECT_EQ(again.get_int("missing", 7), 7);
    EXPECT_TRUE(l.lines.lines().empty());
}

struct DamagedCase {
    const char* name;
    std::string text;
    Values readable;  // what survives the damage
};

std::string nested_arrays(int depth) {
    return "{\"cash\": 5, \"deep\": " + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + ", \"levelno\": 2}";
}

class DamagedPreferences : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPreferences, AreCopiedAsideAndTheReadableValuesSavedInTheirPlace) {
    TempDir dir;
    Logged l;
    fs::path file = dir.path() / "prefs.json";
    write_file(file, GetParam().text);
    {
        FilePreferenceStore store(file, l.log);
        EXPECT_EQ(store.values(), GetParam().readable);
        EXPECT_FALSE(store.problems().empty());
        ASSERT_FALSE(store.quarantined().empty());
        EXPECT_EQ(read_file(store.quarantined()), GetParam().text);  // nothing is lost
        ASSERT_FALSE(l.lines.lines().empty());
        EXPECT_NE(l.lines.lines().front().find("warning: preferences file"), std::string::npos);
        EXPECT_NE(l.lines.lines().back().find("was kept as " + store.quarantined().string()),
                  std::string::npos);
        for (const std::string& line : l.lines.lines()) {
            EXPECT_LT(line.size(), 400U) << "messages quote a short prefix only";
        }
        // The readable values are on disk already, before the game changes anything.
        PreferenceLoad salvaged = parse_preferences(read_file(file));
        EXPECT_TRUE(salvaged.problems.empty());
        EXPECT_EQ(salvaged.values, GetParam().readable);
        store.set_int("cash", 5);
    }
    PreferenceLoad reread = parse_preferences(read_file(file));
    EXPECT_TRUE(reread.problems.empty());
    EXPECT_EQ(reread.values.at("cash"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPreferences,
    ::testing::Values(
        DamagedCase{"truncated", "{\"cash\": 1200, \"levelno\"", {{"cash", 1200}}},
        DamagedCase{"cut_inside_a_number", "{\"cash\": 12", {}}, DamagedCase{"not_json", "cash=1200", {}},
        DamagedCase{"array", "[1, 2]", {}},
        DamagedCase{"out_of_range", "{\"cash\": 99999999999, \"levelno\": 2}", {{"levelno", 2}}},
        DamagedCase{"number_beyond_double", "{\"cash\": 1e400, \"levelno\": 2}", {{"levelno", 2}}},
        DamagedCase{
            "not_integer", "{\"cash\": \"lots\", \"levelno\": 2.5, \"vehicle\": 1}", {{"vehicle", 1}}},
        DamagedCase{"object_and_literals",
                    "{\"a\": {\"b\": [1, {\"c\": null}]}, \"t\": true, \"n\": null, \"vehicle\": 3}",
                    {{"vehicle", 3}}},
        DamagedCase{"nested_100000_deep", nested_arrays(100000), {{"cash", 5}, {"levelno", 2}}},
        DamagedCase{"huge_string",
                    "{\"cash\": \"" + std::string(500000, 'x') + "\", \"levelno\": 4}",
                    {{"levelno", 4}}},
        DamagedCase{"over_one_mebibyte", "{\"cash\": 1, \"pad\": \"" + std::string(1100000, ' ') + "\"}", {}},
        DamagedCase{"bad_utf8_key", "{\"ca\xff\": 1, \"levelno\": 2}", {}},
        DamagedCase{"text_after_the_object", "{\"cash\": 7} {\"cash\": 8}", {{"cash", 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceParsing, AcceptsTheInt32RangeExactly) {
    PreferenceLoad load = parse_preferences(R"({"a": 2147483647, "b": -2147483648, "c": 2147483648})");
    EXPECT_EQ(load.values.at("a"), 2147483647);
    EXPECT_EQ(load.values.at("b"), -2147483647 - 1);
    EXPECT_EQ(load.values.count("c"), 0U);
    ASSERT_EQ(load.problems.size(), 1U);
    EXPECT_NE(load.problems[0].find("\"c\""), std::string::npos);
}

TEST(PreferenceParsing, ReadsWhatItWritesIncludingEscapedAndUnicodeKeys) {
    const Values values = {
        {"cash", 1}, {"qu\"ote\\d", -2}, {"gr\xC3\xBC\xC3\x9F", 3}, {"\xF0\x9F\x9A\x9A", 4}};
    PreferenceLoad load = parse_preferences(format_preferences(values));
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.values, values);
    PreferenceLoad escaped = parse_preferences(" \xEF\xBB\xBF{\"\\u00fc\\ud83d\\ude9a\\n\" : -0 }\r\n");
    EXPECT_EQ(escaped.problems.size(), 1U) << "a byte-order mark is only allowed first";
    PreferenceLoad spaced = parse_preferences("\xEF\xBB\xBF {\"\\u00fc\\ud83d\\ude9a\\n\" : -0 }\r\n");
    EXPECT_TRUE(spaced.problems.empty());
    EXPECT_EQ(spaced.values.at("\xC3\xBC\xF0\x9F\x9A\x9A\n"), 0);
    EXPECT_FALSE(parse_preferences(R"({"\udc00": 1})").problems.empty());
}

// A process killed at any moment of a save leaves the old or the new content.
TEST(FilePreferenceStore, AKillMidWriteLeavesOldOrNewContent) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    Values old_values;
    Values new_values;
    for (int i = 0; i < 400; ++i) {
        old_values["key" + std::to_string(i)] = i;
        new_values["key" + std::to_string(i)] = -i - 1;
    }
    DurableFile durable(file);
    std::mt19937 rng(7);
    for (int round = 0; round < 25; ++round) {
        ASSERT_FALSE(durable.save(format_preferences(old_values)).has_value());
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                (void)durable.save(format_preferences(new_values));
                (void)durable.save(format_preferences(old_values));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        PreferenceLoad load = parse_preferences(read_file(file));
        ASSERT_TRUE(load.problems.empty()) << "round " << round;
        EXPECT_TRUE(load.values == old_values || load.values == new_values) << "round " << round;
    }
    // The next run tidies the dead writer's temporary file away and reads the real one.
    Logged l;
    FilePreferenceStore store(file, l.log);
    EXPECT_EQ(store.values().size(), old_values.size());
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "prefs.json");
    }
}

// A full disk (every write fails with ENOSPC) or a missing directory: the store says why,
// logs it once, keeps the values pending, leaves the old file and no temporary behind, and
// saves at the first flush that can.
TEST(FilePreferenceStore, AFailedSaveIsReportedOnceKeptPendingAndRetried) {
    TempDir dir;
    Logged l;
    FaultyFileSystem faulty;
    fs::path file = dir.path() / "prefs.json";
    write_file(file, "{\"cash\":5}\n");
    FilePreferenceStore store(file, l.log, faulty);
    faulty.fail_step("write", ENOSPC);
    store.set_int("cash", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.save_problem(), "No space left on device");
    EXPECT_NE(store.save_error().find(file.string() + ".tmp-"), std::string::npos) << store.save_error();
    EXPECT_EQ(store.failed_saves(), 2);
    ASSERT_EQ(l.lines.lines().size(), 1U);
    EXPECT_NE(l.lines.lines()[0].find("No space left on device"), std::string::npos);
    EXPECT_EQ(read_file(file), "{\"cash\":5}\n");
    EXPECT_EQ(files_named(dir.path(), "prefs.json.tmp-").size(), 0U);
    faulty.fail_step("", 0);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(store.save_problem().empty());
    EXPECT_EQ(parse_preferences(read_file(file)).values.at("cash"), 1);
    EXPECT_EQ(l.lines.lines().size(), 2U);  // and one line that it was saved after all

    Logged missing;
    FilePreferenceStore nowhere(dir.path() / "missing-dir" / "prefs.json", missing.log);
    nowhere.set_int("cash", 1);
    EXPECT_FALSE(nowhere.flush());
    EXPECT_EQ(nowhere.save_problem(), "No such file or directory");
    fs::create_directory(dir.path() / "missing-dir");
    EXPECT_TRUE(nowhere.flush());
}

// The same damage twice within one second: the second copy gets a new name, and both
// damaged files are kept.
TEST(FilePreferenceStore, EachDamagedFileGetsACopyOfItsOwn) {
    TempDir dir;
    Logged l;
    fs::path file = dir.path() / "prefs.json";
    std::vector<fs::path> copies;
    for (const char* text : {"{\"cash\": oops", "{\"cash\": again", "{\"cash\": and again"}) {
        write_file(file, text);
        FilePreferenceStore store(file, l.log);
        ASSERT_FALSE(store.quarantined().empty());
        copies.push_back(store.quarantined());
        EXPECT_EQ(read_file(store.quarantined()), text);
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_NE(copies[1], copies[2]);
    EXPECT_EQ(read_file(copies[0]), "{\"cash\": oops");
    EXPECT_EQ(files_named(dir.path(), "prefs.json.corrupt-").size(), 3U);
}

// Dotfile managers and synced folders link prefs.json elsewhere: the link stays a link and
// its target holds the progress.
TEST(FilePreferenceStore, ASymlinkedFileIsReadAndWrittenThroughToItsTarget) {
    TempDir dir;
    Logged l;
    fs::create_directories(dir.path() / "data");
    fs::create_directories(dir.path() / "synced" / "convoy");
    const fs::path target = dir.path() / "synced" / "convoy" / "prefs.json";
    write_file(target, "{\"cash\": 300}\n");
    const fs::path link = dir.path() / "data" / "prefs.json";
    fs::create_symlink("../synced/convoy/prefs.json", link);
    {
        FilePreferenceStore store(link, l.log);
        EXPECT_EQ(store.get_int("cash"), 300);
        store.set_int("cash", 500);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../synced/convoy/prefs.json");
    EXPECT_EQ(parse_preferences(read_file(target)).values.at("cash"), 500);
    EXPECT_EQ(files_named(dir.path() / "data", "prefs.json").size(), 1U);

    // A link to a file not made yet: the first save makes the target.
    const fs::path dangling = dir.path() / "data" / "other.json";
    fs::create_symlink(dir.path() / "synced" / "convoy" / "other.json", dangling);
    {
        FilePreferenceStore store(dangling, l.log);
        EXPECT_TRUE(store.read_error().empty());
        store.set_int("levelno", 2);
    }
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(
        parse_preferences(read_file(dir.path() / "synced" / "convoy" / "other.json")).values.at("levelno"),
        2);
    EXPECT_TRUE(l.lines.lines().empty());
}

// A file that exists but cannot be read is never taken as a first run: the store holds no
// values, says why, and never writes, so the file stays exactly as it was.
void expect_unreadable_store_changes_nothing(const fs::path& file, const std::string& reason) {
    Logged l;
    {
        FilePreferenceStore store(file, l.log);
        EXPECT_NE(store.read_error().find(file.string()), std::string::npos) << store.read_error();
        EXPECT_NE(store.read_error().find(reason), std::string::npos) << store.read_error();
        EXPECT_TRUE(store.values().empty());
        store.set_int("cash", 1);
        EXPECT_FALSE(store.flush());
    }
    ASSERT_EQ(l.lines.lines().size(), 1U);
    EXPECT_NE(l.lines.lines()[0].find("left as it is"), std::string::npos);
}

TEST(FilePreferenceStore, AnUnreadableFileIsLeftExactlyAsItWas) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    fs::create_directory(file);  // a directory in its place
    expect_unreadable_store_changes_nothing(file, "not a regular file");
    EXPECT_TRUE(fs::is_directory(file));
    fs::remove(file);

    // Left root-owned 0600 by one `sudo convoy`: read by an ordinary user.
    write_file(file, "{\"cash\": 4200}");
    ::chmod(file.c_str(), 0600);
    ::chmod(dir.path().c_str(), 0777);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        if (::geteuid() != 0) {
            ::chmod(file.c_str(), 0);  // not root: the owner itself may not read it now
        }
        expect_unreadable_store_changes_nothing(file, "Permission denied");
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged reader saw something else (output above)";
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(read_file(file), "{\"cash\": 4200}");
    EXPECT_EQ(files_named(dir.path(), "").size(), 1U);
}

// The crash test: every step of a save and of a salvage is made to fail, or to end the
// process, at call N, for every N; whatever is on disk afterwards reads back as the old or
// the new progress, and a damaged file is never lost.
struct FaultWalk {
    const char* name;
    std::string before;  // prefs.json at the start
    Values old_values;   // what `before` holds (readable values, for a damaged file)
    bool damaged;
};

const Values kNewValues = {{"cash", 7000}, {"levelno", 3}, {"unlocklevelno", 4}};

class StoreUnderFaults : public ::testing::TestWithParam<std::tuple<FaultWalk, FaultyFileSystem::Fault>> {
protected:
    // The run under test: open the store (salvaging a damaged file), win a level, save.
    static void play(const fs::path& file, FileSystem& files) {
        DebugLog log;
        log.set_sink(nullptr);
        FilePreferenceStore store(file, log, files);
        for (const auto& [key, value] : kNewValues) {
            store.set_int(key, value);
        }
        (void)store.flush();
    }

    // What a fault may leave: the old or the new values in a sound prefs.json, or the damaged
    // file untouched; beside a salvaged file a full copy of the damaged one; no torn copy.
    static void expect_old_or_new(const fs::path& dir, const FaultWalk& walk, const std::string& at) {
        const std::string now = read_file(dir / "prefs.json");
        const std::vector<fs::path> copies = files_named(dir, "prefs.json.corrupt-");
        for (const fs::path& copy : copies) {
            EXPECT_EQ(read_file(copy), walk.before) << at << ": a kept copy is incomplete";
        }
        if (walk.damaged && now == walk.before) {
            return;  // the damaged file is still in place: the next run salvages it again
        }
        PreferenceLoad load = parse_preferences(now);
        EXPECT_TRUE(load.problems.empty()) << at << ": prefs.json is torn: " << now;
        EXPECT_TRUE(load.values == walk.old_values || load.values == kNewValues) << at << ": " << now;
        if (walk.damaged) {
            EXPECT_EQ(copies.size(), 1U) << at << ": the damaged file was replaced without a copy";
        }
    }
};

TEST_P(StoreUnderFaults, LeaveTheOldOrTheNewProgressAtEveryStep) {
    const auto& [walk, fault] = GetParam();
    long steps = 0;
    {
        TempDir dir;
        write_file(dir.path() / "prefs.json", walk.before);
        FaultyFileSystem counting;
        play(dir.path() / "prefs.json", counting);
        steps = counting.calls();
        ASSERT_GT(steps, 5);
    }
    for (long n = 1; n <= steps; ++n) {
        TempDir dir;
        const fs::path file = dir.path() / "prefs.json";
        write_file(file, walk.before);
        FaultyFileSystem faulty;
        faulty.fault_at(n, fault, n % 2 == 0 ? EIO : ENOSPC);
        const std::string at = "fault at call " + std::to_string(n);
        if (fault == FaultyFileSystem::Fault::kExit) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                play(file, faulty);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), FaultyFileSystem::kExitStatus) << at;
        } else {
            play(file, faulty);
        }
        expect_old_or_new(dir.path(), walk, at);
        // The next run finds a sound file (salvaging again if need be), leaves no
        // temporary file, and its save holds the new progress.
        play(file, real_file_system());
        EXPECT_EQ(parse_preferences(read_file(file)).values, kNewValues) << at;
        EXPECT_EQ(files_named(dir.path(), "prefs.json.tmp-").size(), 0U) << at;
        if (walk.damaged) {
            EXPECT_GE(files_named(dir.path(), "prefs.json.corrupt-").size(), 1U) << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StoreUnderFaults,
    ::testing::Combine(::testing::Values(FaultWalk{"save",
                                                   "{\"cash\":5000,\"levelno\":2}\n",
                                                   {{"cash", 5000}, {"levelno", 2}},
                                                   false},
                                         FaultWalk{"salvage",
                                                   "{\"cash\": 5000, \"levelno\": 2.5, \"unlocklevelno\": 3",
                                                   {{"cash", 5000}},
                                                   true}),
                       ::testing::Values(FaultyFileSystem::Fault::kFail, FaultyFileSystem::Fault::kExit)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == FaultyFileSystem::Fault::kExit ? "_killed" : "_failing");
    });

}  // namespace
}  // namespace convoy
