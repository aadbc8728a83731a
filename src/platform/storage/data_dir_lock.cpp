#include "platform/storage/data_dir_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// 0 when the page says another tab of this browser has the game (Module.convoyTabLock set
// and false), 1 otherwise (set and true, or no page that says: a Node run).
// clang-format off
EM_JS(int, convoy_tab_lock_held, (), {
    if (typeof Module === 'undefined' || typeof Module['convoyTabLock'] === 'undefined') {
        return 1;
    }
    return Module['convoyTabLock'] ? 1 : 0;
});
// clang-format on
#endif

namespace convoy {

namespace {

// The process id written in the lock file by its holder; empty when none can be read.
std::string holder_of(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buffer[i] >= '0' && buffer[i] <= '9'; ++i) {
        pid.push_back(buffer[i]);
    }
    return pid;
}

}  // namespace

std::optional<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir, std::string& error) {
    std::filesystem::path file = dir / "convoy.lock";
    // O_NOFOLLOW: the lock file is ours; a symlink planted there is refused, not followed.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "data directory " + dir.string() + " cannot be locked: cannot open " + file.string() + ": " +
                std::strerror(errno);
        return std::nullopt;
    }
#ifdef __EMSCRIPTEN__
    // flock() is a no-op in the browser; between the tabs of one origin the page's Web Lock
    // says who has the directory.
    if (convoy_tab_lock_held() == 0) {
        error = "data directory " + dir.string() +
                " is in use by another copy of the game (in another tab of this browser); close it first";
        ::close(fd);
        return std::nullopt;
    }
#endif
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) {
            const std::string pid = holder_of(fd);
            error = "data directory " + dir.string() + " is in use by another copy of the game (" +
                    (pid.empty() ? std::string("process unknown") : "process " + pid) + "); close it first";
        } else {
            error = "data directory " + dir.string() + " cannot be locked: " + file.string() + ": " +
                    std::strerror(e);
        }
        ::close(fd);
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Only a hint for the message above: a failure to write it does not matter.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t put = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return DataDirLock(std::move(file), fd);
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : file_(std::move(other.file_)), fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        file_ = std::move(other.file_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace convoy
