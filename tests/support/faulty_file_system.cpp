/*
 * Puts a recording gate in front of the real file system. Each operation first passes its own name
 * to step(), which logs the call and decides whether a planned fault strikes. A result of 0 lets
 * the call go on to real_file_system(); any other value goes straight back to the caller as the
 * errno. close() is the exception, as it does the real work either way.
 */
#include "support/faulty_file_system.h"

#include <unistd.h>

namespace convoy::testing {

int FaultyFileSystem::step(const char* name) {
    // Logged before any decision, so a call that fails is counted too, and calls() below already
    // includes this one: the first call sees 1.
    steps_.emplace_back(name);
    // The named fault is looked at first, so it wins over a numbered fault, even kExit, that falls
    // on the same call.
    if (!failing_step_.empty() && failing_step_ == name) {
        return step_error_;
    }
    // With at_ = 3, calls 1 and 2 go on, call 3 falls through to the fault and call 4 goes on
    // again. The default at_ of 0 matches no call.
    if (calls() != at_) {
        return 0;
    }
    if (fault_ == Fault::kExit) {
        ::_exit(kExitStatus);
    }
    return fault_ == Fault::kFail ? error_ : 0;
}

int FaultyFileSystem::open_read(const std::filesystem::path& path, int& fd) {
    if (int e = step("open_read")) {
        return e;
    }
    return real_file_system().open_read(path, fd);
}

int FaultyFileSystem::create_new(const std::filesystem::path& path, int& fd) {
    if (int e = step("create_new")) {
        return e;
    }
    return real_file_system().create_new(path, fd);
}

int FaultyFileSystem::open_directory(const std::filesystem::path& path, int& fd) {
    if (int e = step("open_directory")) {
        return e;
    }
    return real_file_system().open_directory(path, fd);
}

int FaultyFileSystem::read(int fd, char* buffer, std::size_t size, std::size_t& got) {
    // On a planned failure `got` keeps whatever the caller had put there.
    if (int e = step("read")) {
        return e;
    }
    return real_file_system().read(fd, buffer, size, got);
}

int FaultyFileSystem::write(int fd, const char* buffer, std::size_t size, std::size_t& put) {
    if (int e = step("write")) {
        return e;
    }
    return real_file_system().write(fd, buffer, size, put);
}

int FaultyFileSystem::fsync(int fd) {
    if (int e = step("fsync")) {
        return e;
    }
    return real_file_system().fsync(fd);
}

int FaultyFileSystem::close(int fd) {
    // A failed close still releases the descriptor, as on Linux.
    const int e = step("close");
    const int real = real_file_system().close(fd);
    // The planned error hides the real result; without one the caller gets what the real close
    // returned.
    return e != 0 ? e : real;
}

int FaultyFileSystem::is_regular(int fd, bool& regular) {
    if (int e = step("is_regular")) {
        return e;
    }
    return real_file_system().is_regular(fd, regular);
}

int FaultyFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int e = step("rename")) {
        return e;
    }
    return real_file_system().rename(from, to);
}

int FaultyFileSystem::rename_new(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int e = step("rename_new")) {
        return e;
    }
    return real_file_system().rename_new(from, to);
}

int FaultyFileSystem::unlink(const std::filesystem::path& path) {
    if (int e = step("unlink")) {
        return e;
    }
    return real_file_system().unlink(path);
}

int FaultyFileSystem::read_link(const std::filesystem::path& path, std::filesystem::path& target) {
    if (int e = step("read_link")) {
        return e;
    }
    return real_file_system().read_link(path, target);
}

int FaultyFileSystem::list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) {
    if (int e = step("list_directory")) {
        return e;
    }
    return real_file_system().list_directory(dir, names);
}

}  // namespace convoy::testing
