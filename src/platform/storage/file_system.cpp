#include "platform/storage/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convoy {

namespace {

int open_retrying(const char* path, int flags, mode_t mode, int& fd) {
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

class RealFileSystem final : public FileSystem {
public:
    int open_read(const std::filesystem::path& path, int& fd) override {
        // O_NONBLOCK: a FIFO in place of the file must not hang the start; the descriptor is
        // only read after it is known to be a regular file, where the flag has no effect.
        return open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK, 0, fd);
    }
    int create_new(const std::filesystem::path& path, int& fd) override {
        return open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644, fd);
    }
    int open_directory(const std::filesystem::path& path, int& fd) override {
        return open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY, 0, fd);
    }
    int read(int fd, char* buffer, std::size_t size, std::size_t& got) override {
        ssize_t n = 0;
        do {
            n = ::read(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        got = n < 0 ? 0 : static_cast<std::size_t>(n);
        return n < 0 ? errno : 0;
    }
    int write(int fd, const char* buffer, std::size_t size, std::size_t& put) override {
        ssize_t n = 0;
        do {
            n = ::write(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        put = n < 0 ? 0 : static_cast<std::size_t>(n);
        return n < 0 ? errno : 0;
    }
    int fsync(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }
    int close(int fd) override {
        // Linux releases the descriptor even when close reports EINTR: never retry it.
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }
    int is_regular(int fd, bool& regular) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            return errno;
        }
        regular = S_ISREG(st.st_mode);
        return 0;
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    int rename_new(const std::filesystem::path& from, const std::filesystem::path& to) override {
#ifdef __EMSCRIPTEN__
        // The browser's file system has neither renameat2 nor hard links (link() fails with
        // EMLINK there). The program is single-threaded and the tab lock keeps other tabs off
        // the data directory, so nothing can create `to` between the check and the rename.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) {
            return EEXIST;
        }
        if (errno != ENOENT) {
            return errno;
        }
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return errno;
        }
        // A file system without RENAME_NOREPLACE: a hard link never replaces either.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return errno;
        }
        ::unlink(from.c_str());
        return 0;
#endif
    }
    int unlink(const std::filesystem::path& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    }
    int read_link(const std::filesystem::path& path, std::filesystem::path& target) override {
        std::string buffer(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
            if (n < 0) {
                return errno;
            }
            if (static_cast<std::size_t>(n) < buffer.size()) {
                buffer.resize(static_cast<std::size_t>(n));
                target = buffer;
                return 0;
            }
            buffer.resize(buffer.size() * 2);  // the target may have been cut: read it again
        }
    }
    int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) override {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) {
            return errno;
        }
        names.clear();
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(d);
        return 0;
    }
};

}  // namespace

FileSystem& real_file_system() {
    static RealFileSystem fs;
    return fs;
}

std::string error_text(int error) {
    return std::strerror(error);
}

}  // namespace convoy
