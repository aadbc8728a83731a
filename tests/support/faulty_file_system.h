#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"

namespace convoy::testing {

// The real file system with one planned fault: the crash-test seam under durable files.
// Each call of any step counts (from 1); at call `n` the step fails without doing anything,
// or the process ends at once (_exit, as a kill would: no destructor, no flush). Or every call
// of one named step fails (a full disk: "write" with ENOSPC).
class FaultyFileSystem final : public FileSystem {
public:
    enum class Fault { kNone, kFail, kExit };
    // The exit status of a process that a kExit fault ended.
    static constexpr int kExitStatus = 86;

    void fault_at(long n, Fault fault, int error = EIO) {
        at_ = n;
        fault_ = fault;
        error_ = error;
    }
    // Every call of the step `name` ("open_read", "create_new", "open_directory", "read",
    // "write", "fsync", "close", "is_regular", "rename", "rename_new", "unlink", "read_link",
    // "list_directory") fails with `error`; an empty name ends that.
    void fail_step(std::string name, int error) {
        failing_step_ = std::move(name);
        step_error_ = error;
    }
    [[nodiscard]] long calls() const { return static_cast<long>(steps_.size()); }
    // The steps called so far, in order.
    [[nodiscard]] const std::vector<std::string>& steps() const { return steps_; }

    int open_read(const std::filesystem::path& path, int& fd) override;
    int create_new(const std::filesystem::path& path, int& fd) override;
    int open_directory(const std::filesystem::path& path, int& fd) override;
    int read(int fd, char* buffer, std::size_t size, std::size_t& got) override;
    int write(int fd, const char* buffer, std::size_t size, std::size_t& put) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int is_regular(int fd, bool& regular) override;
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int rename_new(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int unlink(const std::filesystem::path& path) override;
    int read_link(const std::filesystem::path& path, std::filesystem::path& target) override;
    int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) override;

private:
    // 0 to go on with the real step, else the errno to fail it with.
    int step(const char* name);

    std::vector<std::string> steps_;
    long at_ = 0;
    Fault fault_ = Fault::kNone;
    int error_ = EIO;
    std::string failing_step_;
    int step_error_ = 0;
};

}  // namespace convoy::testing
