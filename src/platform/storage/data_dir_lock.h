#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace convoy {

// One game per data directory: an exclusive advisory lock (flock) on DIR/convoy.lock, held
// for the object's life. The lock file holds the holder's process id, so that a second copy
// can say which process has the directory. The lock goes with the process, so a killed game
// never leaves the directory locked; the file itself stays (removing it would let two
// copies lock two different files).
class DataDirLock {
public:
    // Takes the lock on `dir`; nullopt with `error` set when another process holds it ("data
    // directory DIR is in use by another copy of the game (process 1234)") or the lock file
    // cannot be made.
    [[nodiscard]] static std::optional<DataDirLock> acquire(const std::filesystem::path& dir,
                                                            std::string& error);

    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    DataDirLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace convoy
