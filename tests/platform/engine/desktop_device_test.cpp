/*
 * Launches real shell scripts through DesktopDevice::open_link and judges the result by the files
 * those scripts leave, the captured log lines and the state of the test's child processes.
 * RecordingOpener supplies the scratch directory and the scripts, and each launching test hands a
 * script's path to a device as its opener. The scripts run as separate processes, so their results
 * are polled for with a deadline instead of being read straight after the call. One table of links
 * drives both the check of the link predicate and the check that refused links are logged. The
 * last test changes the process environment and puts it back.
 */
#include "platform/engine/desktop_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/debug_log.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;

// A scratch directory with a recording opener: every run of the opener writes its
// arguments ("argc=N", then one "arg=..." line each) to a file of its own under calls/.
class RecordingOpener {
public:
    RecordingOpener() {
        std::string pattern = (fs::temp_directory_path() / "convoy-opener-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable,
        // NUL-terminated copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = ::mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        dir_ = made != nullptr ? fs::path(made) : fs::temp_directory_path();
        fs::create_directories(dir_ / "calls");
        // `$$` is the script's process id, so runs going on at the same time write to different
        // files. Each record is written under a .tmp name and then renamed, for example
        // call.4711.tmp to call.4711, so a name without .tmp holds a complete record.
        script_ = write_script("opener.sh",
                               "out=\"" + (dir_ / "calls").string() +
                                   "/call.$$\"\n"
                                   "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' "
                                   "\"$a\"; done; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    }
    ~RecordingOpener() {
        // With an error_code, remove_all reports a failure through it and does not throw from the
        // destructor.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // A copy would delete the same directory a second time, while the other object might still be
    // using it.
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    [[nodiscard]] const fs::path& dir() const { return dir_; }
    [[nodiscard]] std::string script() const { return script_.string(); }

    // Writes an executable shell script named `name` with `body` after the #! line.
    fs::path write_script(const std::string& name, const std::string& body) const {
        fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the whole script is written
        // out before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // The finished records, in no particular order.
    [[nodiscard]] std::vector<std::string> records() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(dir_ / "calls")) {
            // A record still being written has the extension .tmp; a finished call.4711 has the
            // extension .4711 and is read.
            if (entry.path().extension() == ".tmp") {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all.push_back(text.str());
        }
        return all;
    }
    // Waits (at most 10 s: the opener is a separate process) until `n` records exist.
    [[nodiscard]] std::vector<std::string> wait_for_records(std::size_t n) const {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> all = records();
        // Running out of time is not reported here: the caller gets the records found so far, and
        // its comparison fails on the missing ones.
        while (all.size() < n && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            all = records();
        }
        return all;
    }

private:
    fs::path dir_;
    fs::path script_;
};

// The exact text the recording script writes for a single argument. The count matters: a link
// holding a space that was split into two words would begin with argc=2 and not match.
std::string record_of(const std::string& link) {
    return "argc=1\narg=" + link + "\n";
}

struct LinkCase {
    const char* link;
    bool openable;
};

// The accepted rows show that the scheme may be in capitals and that spaces and semicolons may
// follow the host. The refused rows cover other schemes, a missing scheme, slash or host, text
// ahead of the scheme (a single space is enough), and control characters such as newline and
// escape.
const LinkCase kLinkCases[] = {
    {"http://example.com/", true},
    {"https://example.com/path?q=1", true},
    {"market://details?id=com.example.game", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"https://example.com/a b;c", true},
    {"", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"mailto:someone@example.com", false},
    {"ftp://example.com/", false},
    {"-h", false},
    {"--help https://example.com", false},
    {"/usr/bin/xterm", false},
    {"example.com", false},
    {"http:/example.com", false},
    {"https://", false},
    {" https://example.com", false},
    {"https://example.com/\nsecond line", false},
    {"https://example.com/\x1b[2J", false},
};

TEST(DesktopDevice, OnlyHttpHttpsAndMarketLinksAreOpenable) {
    for (const LinkCase& c : kLinkCases) {
        EXPECT_EQ(is_openable_link(c.link), c.openable) << "link: " << c.link;
    }
}

TEST(DesktopDevice, StartsTheOpenerWithTheLinkAsItsOneArgumentWithoutAShell) {
    RecordingOpener opener;
    DebugLog log;
    CapturingLogSink lines;
    log.set_sink(lines.sink());
    DesktopDevice device(log, opener.script());
    // Shell syntax in a link stays text: nothing here may run.
    std::string hostile = "https://example.com/a b;touch " + (opener.dir() / "PWNED").string() + " $(touch " +
                          (opener.dir() / "PWNED2").string() + ") `id` '\"&|>x";
    std::vector<std::string> links = {"http://example.com/", "https://example.com/path?q=1&r=2",
                                      "market://details?id=com.example.game", hostile};
    for (const std::string& link : links) {
        EXPECT_TRUE(device.open_link(link)) << link;
    }
    std::vector<std::string> got = opener.wait_for_records(links.size());
    std::vector<std::string> want;
    for (const std::string& link : links) {
        want.push_back(record_of(link));
    }
    // The openers run side by side and the directory is listed in no fixed order, so both lists
    // are sorted before they are compared.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The link names these paths in a `;` command and in a `$(...)` substitution, so either file
    // would show that a shell had interpreted the text.
    EXPECT_FALSE(fs::exists(opener.dir() / "PWNED"));
    EXPECT_FALSE(fs::exists(opener.dir() / "PWNED2"));
    EXPECT_TRUE(lines.lines().empty());
}

TEST(DesktopDevice, RefusesOtherLinksWithALogLineAndOpensNothingForAnEmptyOne) {
    RecordingOpener opener;
    DebugLog log;
    CapturingLogSink lines;
    log.set_sink(lines.sink());
    DesktopDevice device(log, opener.script());
    EXPECT_FALSE(device.open_link(""));
    EXPECT_TRUE(lines.contains("empty link: nothing opened"));
    for (const LinkCase& c : kLinkCases) {
        // The empty link is left out because it has its own message, checked above.
        if (!c.openable && *c.link != '\0') {
            lines.clear();
            EXPECT_FALSE(device.open_link(c.link)) << c.link;
            // This must be an ASSERT, since the checks below index the first line. The clear()
            // before the call makes the count cover this link alone.
            ASSERT_EQ(lines.lines().size(), 1U) << c.link;
            EXPECT_EQ(
                lines.lines()[0].rfind("link refused (only http, https and market links are opened): ", 0),
                0U);
            // One line each: control characters are escaped, never written raw.
            EXPECT_EQ(lines.lines()[0].find('\n'), std::string::npos);
        }
    }
    // A link that is opened afterwards is the only record: nothing refused was started.
    ASSERT_TRUE(device.open_link("https://example.com/after"));
    EXPECT_EQ(opener.wait_for_records(1), std::vector<std::string>{record_of("https://example.com/after")});
}

TEST(DesktopDevice, ReturnsWhileTheOpenerRunsAndLeavesNoChildBehind) {
    RecordingOpener opener;
    // Three marker files carry the signals: the script creates the first on starting, waits for
    // the second, and creates the third as its last step. The third therefore cannot appear before
    // the release unless the script's own time limit passes.
    fs::path started = opener.dir() / "started";
    fs::path release = opener.dir() / "release";
    fs::path finished = opener.dir() / "finished";
    // Runs until the test releases it (or 30 s pass), like a browser that stays open.
    fs::path slow = opener.write_script("slow.sh", "touch \"" + started.string() +
                                                       "\"\n"
                                                       "i=0; while [ ! -e \"" +
                                                       release.string() +
                                                       "\" ] && [ $i -lt 3000 ]; do sleep 0.01; "
                                                       "i=$((i+1)); done\n"
                                                       "touch \"" +
                                                       finished.string() + "\"\n");
    DebugLog log;
    log.set_sink(nullptr);
    DesktopDevice device(log, slow.string());
    ASSERT_TRUE(device.open_link("https://example.com/"));
    // The opener was started and is still running: open_link did not wait for it.
    EXPECT_FALSE(fs::exists(finished));
    // No child of ours is left, running or as a zombie: the opener belongs to init.
    errno = 0;
    // With WNOHANG, waitpid gives 0 while a child still runs and a process id for one that has
    // exited; -1 with ECHILD means there are no children at all. errno is cleared first so that an
    // older value cannot satisfy the check.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Creating the file is what frees the script, which tests only that it exists.
    std::ofstream(release).put('x');
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(finished) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(started));
    EXPECT_TRUE(fs::exists(finished));
}

TEST(DesktopDevice, AnOpenerThatCannotStartIsReportedNotCrashed) {
    RecordingOpener opener;
    DebugLog log;
    CapturingLogSink lines;
    log.set_sink(lines.sink());
    // Executable bit but no program inside: the exec itself fails.
    fs::path broken = opener.dir() / "broken";
    // With neither a #! line nor a binary format, the file can be found and has its executable
    // bit, yet the system cannot run it.
    std::ofstream(broken) << "not a program\n";
    fs::permissions(broken, fs::perms::owner_all);
    struct Case {
        std::string opener;
        const char* message_start;
    };
    // The first three openers name nothing that can be run (a missing path, an unknown command, an
    // empty name) and share one message. The last exists and fails only when started, which has a
    // message of its own.
    std::vector<Case> cases = {
        {(opener.dir() / "missing").string(), "link not opened: the link opener \""},
        {"convoy-no-such-opener-anywhere", "link not opened: the link opener \""},
        {"", "link not opened: the link opener \""},
        {broken.string(), "link not opened: could not start \""},
    };
    for (const Case& c : cases) {
        lines.clear();
        DesktopDevice device(log, c.opener);
        EXPECT_FALSE(device.open_link("https://example.com/")) << c.opener;
        ASSERT_EQ(lines.lines().size(), 1U) << c.opener;
        EXPECT_EQ(lines.lines()[0].rfind(c.message_start, 0), 0U) << lines.lines()[0];
    }
    // A failed start must not leave a child behind either.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(DesktopDevice, TheOpenerIsXdgOpenUnlessTheEnvironmentNamesAnother) {
    const char* saved = std::getenv(DesktopDevice::kOpenerVariable);
    // The value is copied because later setenv and unsetenv calls may invalidate the pointer from
    // getenv. After this, the pointer serves only to tell whether the variable was set.
    std::string saved_value = saved != nullptr ? saved : "";
    DebugLog log;
    ::unsetenv(DesktopDevice::kOpenerVariable);
    EXPECT_EQ(DesktopDevice(log).opener(), "xdg-open");
    ::setenv(DesktopDevice::kOpenerVariable, "", 1);
    // A variable that is set but empty counts as not set, so the default still applies.
    EXPECT_EQ(DesktopDevice(log).opener(), "xdg-open");
    ::setenv(DesktopDevice::kOpenerVariable, "/opt/test/record-link", 1);
    EXPECT_EQ(DesktopDevice(log).opener(), "/opt/test/record-link");
    // Testing the pointer and not the text keeps a variable that was set to an empty string
    // distinct from one that was absent.
    if (saved != nullptr) {
        ::setenv(DesktopDevice::kOpenerVariable, saved_value.c_str(), 1);
    } else {
        ::unsetenv(DesktopDevice::kOpenerVariable);
    }
}

}  // namespace
}  // namespace convoy
