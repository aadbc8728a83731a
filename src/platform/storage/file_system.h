#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace convoy {

// The file-system steps under the durable files (durable_file.h): a seam, so that tests can
// make any single step fail, or end the process, and check what is left on disk.
//
// Every step returns 0 on success or the errno value of its failure (ENOENT, EACCES, ENOSPC,
// EIO, ...); results come back through the out parameters. Descriptors are plain POSIX file
// descriptors, opened close-on-exec, and are closed with close() of the same FileSystem.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing file for reading (following symlinks; a FIFO does not block).
    virtual int open_read(const std::filesystem::path& path, int& fd) = 0;
    // Creates a new file for writing with mode 0644 (less the umask); EEXIST when the name is
    // taken. A symlink at `path` is never followed.
    virtual int create_new(const std::filesystem::path& path, int& fd) = 0;
    // Opens a directory, for fsync() of its entries.
    virtual int open_directory(const std::filesystem::path& path, int& fd) = 0;
    // Reads up to `size` bytes; `got` 0 at the end of the file.
    virtual int read(int fd, char* buffer, std::size_t size, std::size_t& got) = 0;
    // Writes up to `size` bytes; `put` may be less than `size` (call again for the rest).
    virtual int write(int fd, const char* buffer, std::size_t size, std::size_t& put) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    // Whether the open file is a regular file (not a directory, device, FIFO or socket).
    virtual int is_regular(int fd, bool& regular) = 0;
    // Replaces `to` by `from` in one step (rename(2)).
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Gives `from` the new name `to` in one step, failing with EEXIST when `to` exists.
    virtual int rename_new(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int unlink(const std::filesystem::path& path) = 0;
    // The target of the symlink at `path`, as stored in the link; EINVAL when `path` is not a
    // symlink, ENOENT when nothing is there.
    virtual int read_link(const std::filesystem::path& path, std::filesystem::path& target) = 0;
    // The names in a directory (without "." and "..").
    virtual int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) = 0;
};

// The machine's real file system (POSIX calls; EINTR is retried).
[[nodiscard]] FileSystem& real_file_system();

// The system's text for an errno value ("No space left on device").
[[nodiscard]] std::string error_text(int error);

}  // namespace convoy
