// The data directory as an unlucky player meets it: a second copy of the game, an
// unreadable or linked prefs.json, saves that fail, and kills at any moment.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_test_kit.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/preference_format.h"

extern char** environ;

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::headless;
using testing::run;
using testing::TempDir;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int line_count(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A child process that holds the data directory's lock until it is killed.
struct OtherCopy {
    pid_t pid = -1;
    explicit OtherCopy(const fs::path& dir) {
        int ready[2] = {-1, -1};
        if (::pipe(ready) != 0) {
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            std::string error;
            std::optional<DataDirLock> lock = DataDirLock::acquire(dir, error);
            const char ok = lock ? 'y' : 'n';
            (void)::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        char ok = 0;
        if (pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y') {
            pid = -1;
        }
        ::close(ready[0]);
        ::close(ready[1]);
    }
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~OtherCopy() { kill(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
};

// Both copies would win from cash 5000 and store 7000, losing one win: the second one is
// refused before it reads or writes anything, and the first one's live temporary file stays.
TEST(DataDirectory, ASecondCopyOfTheGameIsRefusedAndTouchesNothing) {
    TempDir dir;
    std::ofstream(dir.path() / "prefs.json") << R"({"cash": 5000})";
    OtherCopy first(dir.path());
    ASSERT_GT(first.pid, 0);
    const fs::path live_temporary = dir.path() / ("prefs.json.tmp-" + std::to_string(first.pid));
    std::ofstream(live_temporary) << "{\"cash\": 70";
    AppOptions o = headless(dir);
    o.frames = 3;
    testing::RunOutcome r = run(o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.summary.is_null());
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_TRUE(contains(r.err, "data directory " + dir.path().string() + " is in use")) << r.err;
    EXPECT_TRUE(contains(r.err, "process " + std::to_string(first.pid))) << r.err;
    EXPECT_EQ(read_file(dir.path() / "prefs.json"), R"({"cash": 5000})");
    EXPECT_TRUE(fs::exists(live_temporary));

    first.kill();
    testing::RunOutcome after = run(o);
    EXPECT_EQ(after.exit_code, 0) << after.err;
    EXPECT_EQ(after.summary["cash"], 5000);
    EXPECT_FALSE(fs::exists(live_temporary)) << "a dead writer's temporary file is tidied away";
}

// Only "no such file" is a first run: a prefs.json that is there but cannot be read stops
// the run before anything is written, and is left exactly as it was.
TEST(DataDirectory, AnUnreadablePrefsFileStopsTheRunAndIsLeftAsItIs) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "prefs.json";
        c.make(file);
        const fs::file_type kind = fs::symlink_status(file).type();
        AppOptions o = headless(dir);
        o.frames = 3;
        testing::RunOutcome r = run(o);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_TRUE(r.summary.is_null()) << c.what;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_TRUE(contains(r.err, "cannot read " + file.string() + ": not a regular file")) << r.err;
        EXPECT_EQ(fs::symlink_status(file).type(), kind) << c.what;
    }

    // Left root-owned 0600 by one `sudo convoy`, then started by the player.
    TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    std::ofstream(file) << R"({"cash": 4200, "levelno": 3})";
    ::chmod(file.c_str(), 0600);
    ::chmod(dir.path().c_str(), 0777);
    const fs::path result = fs::temp_directory_path() / ("convoy-unreadable-" + std::to_string(::getpid()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 ? (::setgid(65534) != 0 || ::setuid(65534) != 0)
                             : ::chmod(file.c_str(), 0) != 0) {
            ::_exit(3);
        }
        AppOptions o = headless(dir);
        o.log_file.clear();
        o.frames = 3;
        testing::RunOutcome r = run(o);
        std::ofstream(result) << r.exit_code << "\n" << r.err;
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string outcome = read_file(result);
    fs::remove(result);
    EXPECT_EQ(outcome.substr(0, 2), "1\n") << outcome;
    EXPECT_TRUE(contains(outcome, "cannot open " + file.string() + ": Permission denied")) << outcome;
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(read_file(file), R"({"cash": 4200, "levelno": 3})");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "convoy.lock" || name == "convoy.log") << name;
    }
}

// Damaged files that used to crash the start, drop every value or flood the terminal: the
// run goes on from the readable values with one short line, and the file is kept aside.
TEST(DataDirectory, ADamagedPrefsFileIsSalvagedWithOneShortLine) {
    struct Case {
        const char* what;
        std::string text;
        int cash;  // the readable cash
    };
    const Case cases[] = {
        {"100000 nested arrays",
         "{\"cash\": 700, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}", 700},
        {"a number out of range", R"({"cash": 700, "levelno": 1e400})", 700},
        {"a 3 MB string", "{\"cash\": 700, \"x\": \"" + std::string(3000000, 'y') + "\"}", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.path() / "prefs.json") << c.text;
        AppOptions o = headless(dir);
        o.frames = 3;
        testing::RunOutcome r = run(o);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err.substr(0, 500);
        EXPECT_EQ(line_count(r.err), 1) << c.what;
        EXPECT_LT(r.err.size(), 400U) << c.what;
        EXPECT_EQ(r.summary["cash"], c.cash) << c.what;
        EXPECT_EQ(r.summary["saved"], true) << c.what;
        int copies = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (contains(entry.path().filename().string(), "prefs.json.corrupt-")) {
                ++copies;
                EXPECT_TRUE(read_file(entry.path()) == c.text) << c.what;
            }
        }
        EXPECT_EQ(copies, 1) << c.what;
        EXPECT_EQ(parse_preferences(read_file(dir.path() / "prefs.json")).problems.size(), 0U) << c.what;
    }
}

// A save that keeps failing is said on stderr when it first fails and at the end, the
// summary says "saved": false and the run ends with exit status 1.
void expect_unsaved_run(const testing::RunOutcome& r, const std::string& reason) {
    EXPECT_EQ(r.exit_code, 1) << r.err;
    ASSERT_FALSE(r.summary.is_null()) << r.err;
    EXPECT_EQ(r.summary["saved"], false);
    EXPECT_EQ(line_count(r.err), 2) << r.err;
    EXPECT_TRUE(contains(r.err, "convoy: progress not saved: ")) << r.err;
    EXPECT_TRUE(contains(r.err, "convoy: the run ends with progress not saved")) << r.err;
    EXPECT_TRUE(contains(r.err, reason)) << r.err;
}

TEST(DataDirectory, ASaveThatKeepsFailingEndsTheRunWithOneAndSavedFalse) {
    TempDir dir;
    // A link into a synced folder that is not mounted: every save fails.
    fs::create_symlink(dir.path() / "unmounted" / "prefs.json", dir.path() / "prefs.json");
    AppOptions o = headless(dir);
    o.frames = 5;
    expect_unsaved_run(run(o), "No such file or directory");

    fs::create_directory(dir.path() / "unmounted");
    testing::RunOutcome saved = run(o);
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.summary["saved"], true);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "prefs.json"));
    EXPECT_EQ(parse_preferences(read_file(dir.path() / "unmounted" / "prefs.json")).values.at("GDPRPolicy"),
              -1);
}

// A full disk, for real: a small tmpfs in a mount namespace of a child process (skipped where
// the test may not mount one; the store's own tests cover ENOSPC through the seam).
TEST(DataDirectory, AFullDiskIsShownAndTheRunEndsWithOne) {
    TempDir outside;
    const fs::path mount_point = outside.path() / "tmpfs";
    fs::create_directory(mount_point);
    const fs::path result = outside.path() / "result";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted) {
            ::_exit(77);
        }
        {
            std::ofstream fill(mount_point / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
            }
        }
        AppOptions o;
        o.headless = true;
        o.frames = 5;
        o.data_dir = mount_point.string();
        o.log_file = (outside.path() / "log.txt").string();
        testing::RunOutcome r = run(o);
        std::ofstream(result) << r.exit_code << "\n"
                              << (r.summary.is_null() ? "null" : r.summary.dump()) << "\n"
                              << r.err;
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    std::istringstream lines(read_file(result));
    std::string code;
    std::string summary;
    std::getline(lines, code);
    std::getline(lines, summary);
    const std::string err((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    testing::RunOutcome r;
    r.exit_code = std::stoi(code);
    r.summary = nlohmann::json::parse(summary);
    r.err = err;
    expect_unsaved_run(r, "No space left on device");
}

// Dotfile managers link prefs.json elsewhere: a win is stored in the link's target and the
// link stays a link.
TEST(DataDirectory, ASymlinkedPrefsFileKeepsItsLinkAndTheTargetHoldsTheWin) {
    TempDir dir;
    fs::create_directories(dir.path() / "dotfiles");
    std::ofstream(dir.path() / "dotfiles" / "convoy-prefs.json") << R"({"GDPRPolicy": 1, "cash": 5000})";
    fs::create_symlink("dotfiles/convoy-prefs.json", dir.path() / "prefs.json");
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "win");
    EXPECT_EQ(r.summary["saved"], true);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "prefs.json"));
    const auto stored = parse_preferences(read_file(dir.path() / "dotfiles" / "convoy-prefs.json")).values;
    EXPECT_EQ(stored.at("cash"), 5000 + 4 * 200 + 1000);
    EXPECT_EQ(stored.at("levelno"), 2);
}

// The executable itself, killed with SIGKILL at random moments of an autoplay, again and
// again: prefs.json is never torn, never damaged and never goes back, and the next run
// carries on from it.
TEST(DataDirectory, KillingTheGameAtAnyMomentNeverLosesOrTearsProgress) {
    TempDir dir;
    const std::string data_dir = dir.path().string();
    const std::string log = (dir.path() / "log.txt").string();
    auto start = [&] {
        const char* argv[] = {CONVOY_EXECUTABLE, "--headless", "--autoplay", "--data-dir",
                              data_dir.c_str(),  "--log",      log.c_str(),  nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int e =
            ::posix_spawn(&pid, CONVOY_EXECUTABLE, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        return e == 0 ? pid : -1;
    };
    using Clock = std::chrono::steady_clock;
    // One whole run first: how long a run lasts here (sanitizers are slower).
    const Clock::time_point t0 = Clock::now();
    const pid_t whole = start();
    ASSERT_GT(whole, 0);
    int status = 0;
    ::waitpid(whole, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);

    std::mt19937 rng(15);
    std::map<std::string, std::int32_t> last = parse_preferences(read_file(dir.path() / "prefs.json")).values;
    int killed = 0;
    for (int round = 0; round < 30; ++round) {
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(
            std::chrono::microseconds(rng() % static_cast<unsigned>(run_time.count() + 1)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status) ? 1 : 0;
        const PreferenceLoad now = parse_preferences(read_file(dir.path() / "prefs.json"));
        ASSERT_TRUE(now.problems.empty())
            << "round " << round << ": " << read_file(dir.path() / "prefs.json");
        for (const char* key : {"cash", "unlocklevelno"}) {
            EXPECT_GE(now.values.at(key), last.at(key)) << "round " << round << ": " << key << " went back";
        }
        last = now.values;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_FALSE(contains(entry.path().filename().string(), ".corrupt-")) << "round " << round;
        }
    }
    EXPECT_GT(killed, 0);
    const pid_t final_run = start();
    ::waitpid(final_run, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(contains(entry.path().filename().string(), ".tmp-")) << entry.path();
    }
}

// Any 32-bit value under any key the game reads, at either end of the range, plays through
// an autoplay without an overflow (the asan preset runs UBSan) and is saved.
struct ExtremeCase {
    const char* key;
    std::int32_t value;
};

class ExtremeStoredValue : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeStoredValue, PlaysAndSavesWithoutOverflow) {
    TempDir dir;
    std::ofstream(dir.path() / "prefs.json") << nlohmann::json{{GetParam().key, GetParam().value}}.dump();
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    o.frames = 6000;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["saved"], true);
    // A level number far beyond the last level leaves the autoplay at the level selection.
    if (std::string(GetParam().key) != "levelno") {
        EXPECT_EQ(r.summary["result"], "win");
    }
}

std::vector<ExtremeCase> extreme_cases() {
    std::vector<ExtremeCase> cases;
    for (const char* key : {"cash", "levelno", "unlocklevelno", "vehicle", "vehicle0lock", "vehicle1lock",
                            "vehicle4lock", "steercontrol", "rateuscount", "GDPRPolicy"}) {
        cases.push_back({key, std::numeric_limits<std::int32_t>::max()});
        cases.push_back({key, std::numeric_limits<std::int32_t>::min()});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Keys, ExtremeStoredValue, ::testing::ValuesIn(extreme_cases()),
                         [](const auto& info) {
                             return std::string(info.param.key) + (info.param.value > 0 ? "_max" : "_min");
                         });

}  // namespace
}  // namespace convoy
