#include "platform/engine/desktop_device.h"

// The desktop opener forks and execs; the browser build opens links through BrowserDevice.
#ifndef __EMSCRIPTEN__

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/debug_log.h"

namespace convoy {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program file for `name`: the name itself when it holds a '/', else the first
// executable match on $PATH. Resolved before forking, since the child may only make
// async-signal-safe calls.
std::optional<std::string> find_program(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find('/') != std::string::npos) {
        return is_executable_file(name) ? std::optional<std::string>(name) : std::nullopt;
    }
    const char* env_path = std::getenv("PATH");
    std::string_view path =
        env_path != nullptr && *env_path != '\0' ? env_path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        path.remove_prefix(colon + 1);
    }
}

void write_errno(int fd, int error) {
    // Best effort: the parent reads "no report" as a started opener.
    [[maybe_unused]] ssize_t n = ::write(fd, &error, sizeof error);
}

}  // namespace

std::string DesktopDevice::default_opener() {
    const char* named = std::getenv(kOpenerVariable);
    return named != nullptr && *named != '\0' ? std::string(named) : std::string(kDefaultOpener);
}

bool DesktopDevice::open_link(const std::string& link) {
    if (!may_open_link(link, log_)) {
        return false;
    }
    std::optional<std::string> program = find_program(opener_);
    if (!program) {
        log_.write("link not opened: the link opener \"" + printable_link(opener_) +
                   "\" was not found or is not executable (install xdg-utils or set " +
                   std::string(kOpenerVariable) + " to a program that opens links): " + printable_link(link));
        return false;
    }

    // Everything the children use is made here: after fork only async-signal-safe calls.
    std::string arg0 = opener_;
    std::string arg1 = link;
    std::vector<char*> argv{arg0.data(), arg1.data(), nullptr};
    const char* file = program->c_str();
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int error = errno;
        if (devnull >= 0) {
            ::close(devnull);
        }
        log_.write("link not opened: " + std::string(std::strerror(error)) + ": " + printable_link(link));
        return false;
    }

    // Two forks: the middle child exits at once and is reaped here, so the opener belongs
    // to init and the game neither waits for it nor leaves a zombie. The report pipe is
    // closed by a successful exec and carries errno when the exec fails.
    pid_t middle = ::fork();
    if (middle == 0) {
        pid_t opener = ::fork();
        if (opener == 0) {
            ::setsid();
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction fallback {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset(&fallback.sa_mask);
            sigaction(SIGPIPE, &fallback, nullptr);
            sigaction(SIGCHLD, &fallback, nullptr);
            // Standard input and output stay off the game's: its standard output carries
            // the run summary.
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            // Nothing else of the game's (preference files, sockets) reaches the opener;
            // the report pipe stays until the exec closes it.
            auto keep = static_cast<unsigned>(report[1]);
            if (keep > 3) {
                ::close_range(3, keep - 1, 0);
            }
            ::close_range(keep >= 3 ? keep + 1 : 3, ~0U, 0);
            ::execve(file, argv.data(), environ);
            write_errno(report[1], errno);
            ::_exit(127);
        }
        if (opener < 0) {
            write_errno(report[1], errno);
        }
        ::_exit(0);
    }
    int fork_error = middle < 0 ? errno : 0;
    ::close(report[1]);
    if (devnull >= 0) {
        ::close(devnull);
    }
    if (middle > 0) {
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    int child_error = 0;
    ssize_t got = 0;
    if (middle > 0) {
        do {
            got = ::read(report[0], &child_error, sizeof child_error);
        } while (got < 0 && errno == EINTR);
    }
    ::close(report[0]);
    if (fork_error != 0 || got == static_cast<ssize_t>(sizeof child_error)) {
        int error = fork_error != 0 ? fork_error : child_error;
        log_.write("link not opened: could not start \"" + printable_link(opener_) +
                   "\": " + std::string(std::strerror(error)) + ": " + printable_link(link));
        return false;
    }
    return true;
}

}  // namespace convoy

#endif  // __EMSCRIPTEN__
