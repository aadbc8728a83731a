// The two programs of the desktop game, run as the player runs them: `convoy` stays headless
// without loading a window, OpenGL or sound library, and hands a run that opens a window over
// to `convoy-window`.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "support/xvfb_child.h"

extern char** environ;

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kChildVariable = "CONVOY_APP_EXECUTABLES_CHILD";

// The libraries of the window, OpenGL and sound, by the start of their file names.
constexpr const char* kFrontEndLibraries[] = {"libSDL2", "libGL",      "libEGL",   "libOpenGL", "libX11",
                                              "libxcb",  "libwayland", "libpulse", "libasound"};

std::string read_file(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProcessRun {
    int exit_code = -1;
    std::string out;
    std::string err;
    // Every shared object the dynamic loader mapped into the process (file names), those
    // opened at run time included.
    std::set<std::string> libraries;
};

// Runs `exe` with `args` in `dir`, with the environment's `set` values added (an empty value
// removes the variable), and the loader's log of the files it maps (LD_DEBUG=files).
ProcessRun run_process(const fs::path& exe, const std::vector<std::string>& args, const TempDir& dir,
                       const std::map<std::string, std::string>& set = {}) {
    const fs::path ld_log = dir.path() / "ld";
    std::map<std::string, std::string> env = {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", ld_log.string()}};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        env.emplace(entry.substr(0, eq), eq == std::string::npos ? "" : entry.substr(eq + 1));
    }
    for (const auto& [name, value] : set) {
        env[name] = value;
    }
    std::vector<std::string> env_entries;
    for (const auto& [name, value] : env) {
        if (!value.empty()) {
            env_entries.push_back(name + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : env_entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings = {exe.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const fs::path out_file = dir.path() / "out.txt";
    const fs::path err_file = dir.path() / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ProcessRun run;
    const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = std::string("cannot start ") + exe.string() + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_file);
    run.err = read_file(err_file);
    // The loader writes LD_DEBUG_OUTPUT.PID; lines "file=libX.so.1 [0];  needed by ..." and
    // "file=libX.so.1 [0];  dynamically loaded by ..." name what it maps.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind("ld.", 0) != 0) {
            continue;
        }
        std::istringstream lines(read_file(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find("file=");
            const std::size_t end = line.find(" [", at);
            if (at != std::string::npos && end != std::string::npos) {
                run.libraries.insert(fs::path(line.substr(at + 5, end - at - 5)).filename().string());
            }
        }
        fs::remove(entry.path());
    }
    return run;
}

std::vector<std::string> front_end_libraries(const std::set<std::string>& libraries) {
    std::vector<std::string> found;
    for (const std::string& library : libraries) {
        for (const char* prefix : kFrontEndLibraries) {
            if (library.rfind(prefix, 0) == 0) {
                found.push_back(library);
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Headless runs of every kind load none of the front end's libraries, even with a display
// at hand, and a run that makes no HTTP request does not load libcurl either (it is opened
// with the first request); the same probe on the window executable sees SDL and OpenGL, so
// it is not blind.
TEST(HeadlessExecutable, LoadsNoWindowOpenGlOrSoundLibrary) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool fetches = true;  // may make an HTTP request (the ad layer's internet check)
    };
    const std::vector<Case> cases = {
        {"one frame", {"--headless", "--frames", "1"}, {}, false},
        {"an autoplay on a display", {"--headless", "--autoplay", "--frames", "900"}, {{"DISPLAY", ":99"}}},
        {"no display", {"--frames", "30"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", (dir.path() / "data").string(), "--config-dir",
                                 (dir.path() / "config").string()});
        const ProcessRun run = run_process(CONVOY_EXECUTABLE, args, dir, c.env);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_FALSE(nlohmann::json::parse(run.out).is_null());
        ASSERT_TRUE(run.libraries.count("libc.so.6") == 1) << "the loader's log was not read";
        EXPECT_EQ(joined(front_end_libraries(run.libraries)), "");
        if (!c.fetches) {
            for (const std::string& library : run.libraries) {
                EXPECT_NE(library.rfind("libcurl", 0), 0U) << library;
            }
        }
    }
    TempDir dir;
    const ProcessRun window =
        run_process(CONVOY_WINDOW_EXECUTABLE,
                    {"--headless", "--frames", "1", "--data-dir", (dir.path() / "data").string()}, dir);
    ASSERT_EQ(window.exit_code, 0) << window.err;
    const std::vector<std::string> linked = front_end_libraries(window.libraries);
    EXPECT_NE(joined(linked).find("libSDL2"), std::string::npos) << joined(linked);
    EXPECT_NE(joined(linked).find("libGL"), std::string::npos) << joined(linked);
}

// Without the window executable beside it (or in ../libexec), a run that would open a window
// says which file is missing and stops before it touches the data directory; a headless run
// of the same lone copy plays as ever.
TEST(WindowHandover, AMissingWindowExecutableIsNamedAndNothingIsTouched) {
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    const fs::path lone = dir.path() / "bin" / "convoy";
    fs::copy_file(CONVOY_EXECUTABLE, lone);
    fs::permissions(lone, fs::perms::owner_all);
    const std::string data_dir = (dir.path() / "data").string();
    const ProcessRun refused =
        run_process(lone, {"--frames", "1", "--data-dir", data_dir}, dir, {{"DISPLAY", ":99"}});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find((dir.path() / "libexec" / "convoy-window").string() + " is missing"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find((dir.path() / "bin").string()), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--headless"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(data_dir));
    EXPECT_EQ(joined(front_end_libraries(refused.libraries)), "");

    const ProcessRun headless = run_process(lone,
                                            {"--headless", "--frames", "2", "--data-dir", data_dir,
                                             "--config-dir", (dir.path() / "config").string()},
                                            dir, {{"DISPLAY", ":99"}});
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    EXPECT_EQ(nlohmann::json::parse(headless.out)["frames"], 2);
}

// On a display `convoy` opens the game's window through the window executable, with the same
// arguments: the screenshot of the last frame is written, the summary line is convoy's.
TEST(WindowHandover, AWindowRunOpensTheWindowWithTheSameArguments) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    const fs::path shot = dir.path() / "shot.png";
    // A sanitizer build's window process: SDL unloads the X and GL libraries it opened
    // before the leak check runs, so what they keep for the life of a process is reported
    // from a module that is gone and cannot be matched by the window tests' suppressions.
    // The hand-over is what is tested here; the window's own leaks are checked in process.
    std::map<std::string, std::string> env;
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr && *asan != '\0') {
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    }
    const ProcessRun run =
        run_process(CONVOY_EXECUTABLE,
                    {"--frames", "3", "--screenshot", shot.string(), "--window-size", "320x180", "--data-dir",
                     (dir.path() / "data").string(), "--config-dir", (dir.path() / "config").string()},
                    dir, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["screen"], 0);
    EXPECT_GT(fs::file_size(shot), 0U);
    EXPECT_NE(joined(front_end_libraries(run.libraries)).find("libSDL2"), std::string::npos);
}

}  // namespace
}  // namespace convoy
