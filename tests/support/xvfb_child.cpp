#include "support/xvfb_child.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace convoy::testing {

int run_current_test_under_xvfb(const char* child_variable, const std::filesystem::path& lsan_suppressions,
                                std::string& output) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    output.clear();
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::setenv(child_variable, "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card in tests
        // Under LeakSanitizer, the graphics and bus libraries' own process-long allocations
        // are not ours to report.
        const std::string suppressions = "suppressions=" + lsan_suppressions.string();
        ::setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
        // LeakSanitizer's tracer reads every thread's dynamic TLS blocks, and an entry that
        // the graphics libraries leave half made crashes it at the leak check after a
        // passing test ("DTLS ... Tracer caught signal 11"); without the TLS interception it
        // checks the same heap and stacks without those blocks.
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
            const std::string options = std::string(asan) + ":intercept_tls_get_addr=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        // xvfb-run -a takes the first display without a lock file from its start number, so
        // that two started at once can pick the same one: each child starts its search at a
        // number of its own (-n before -a, which searches from it).
        const std::string first_display = std::to_string(100 + ::getpid() % 5000);
        std::vector<std::string> args{"xvfb-run", "-n",  first_display, "-a", "-s", "-screen 0 1280x720x24",
                                      self,       filter};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execvp("xvfb-run", argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return -1;
    }
    std::array<char, 4096> buffer{};
    for (ssize_t n = 0; (n = ::read(ends[0], buffer.data(), buffer.size())) > 0;) {
        output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    const std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

DisplayPlan plan_display(const char* child_variable) {
    if (std::getenv(child_variable) != nullptr) {
        return DisplayPlan::kHere;
    }
    if (on_path("xvfb-run")) {
        return DisplayPlan::kRerun;
    }
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? DisplayPlan::kHere : DisplayPlan::kSkip;
}

void rerun_current_test_under_xvfb(const char* child_variable) {
    const std::filesystem::path suppressions =
        std::filesystem::path(CONVOY_TESTS_SOURCE_DIR) / "platform" / "window" / "lsan_window.supp";
    std::string output;
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        status = run_current_test_under_xvfb(child_variable, suppressions, output);
        // Two failures of the harness rather than of the test are tried again: Xvfb not starting,
        // and LeakSanitizer's own tracer crashing at exit after the test had passed (it can, while
        // the GL driver's threads wind down under a loaded machine).
        const bool xvfb_failed = output.find("Xvfb failed to start") != std::string::npos;
        const bool tracer_crashed =
            output.find("[  PASSED  ] 1 test.") != std::string::npos &&
            output.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
        if (status == 0 || (!xvfb_failed && !tracer_crashed)) {
            break;
        }
    }
    EXPECT_EQ(status, 0) << "the test under Xvfb failed:\n" << output;
}

}  // namespace convoy::testing
