/*
 * Replaces the running process with the window executable by trying a short list of paths built
 * from the program's own location. A successful execv never returns, so the loop goes on only
 * after a failure, and errno then decides whether the next path is tried or the run ends with a
 * message and exit code 1.
 */
#include "app/window_handover.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <unistd.h>

namespace convoy {

namespace fs = std::filesystem;

// For /opt/game/bin/convoy this gives /opt/game/bin/convoy-window, then
// /opt/game/libexec/convoy-window. The list is never empty, which the front() and back() calls in
// hand_over_to_window rely on.
std::vector<fs::path> window_executable_places(const fs::path& exe) {
    const fs::path dir = exe.parent_path();
    return {dir / kWindowExecutableName, dir.parent_path() / "libexec" / kWindowExecutableName};
}

int hand_over_to_window(char** argv, std::ostream& err) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "convoy: cannot open a window: the game's own path (/proc/self/exe) cannot be read ("
            << ec.message() << "); --headless runs without a window\n";
        return 1;
    }
    const std::vector<fs::path> places = window_executable_places(exe);
    for (const fs::path& place : places) {
        // A missing file is tried at the next place; any other failure (not executable, a
        // broken file) is the one to report.
        ::execv(place.c_str(), argv);
        if (errno != ENOENT && errno != ENOTDIR) {
            err << "convoy: cannot open a window: " << place.string() << " cannot be started ("
                << std::strerror(errno) << "); --headless runs without a window\n";
            return 1;
        }
    }
    err << "convoy: cannot open a window: " << places.back().string() << " is missing (looked for "
        << kWindowExecutableName << " in " << places.front().parent_path().string() << " and "
        << places.back().parent_path().string() << "); reinstall the game, or use --headless\n";
    return 1;
}

}  // namespace convoy
