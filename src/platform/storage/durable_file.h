#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/storage/file_system.h"

namespace convoy {

// A failed file step: what was being done to which file, and the system's reason.
struct FileError {
    std::string what;    // "cannot write /home/p/.local/share/convoy/prefs.json.tmp-42"
    std::string reason;  // "No space left on device"
    [[nodiscard]] std::string message() const { return what + ": " + reason; }
};

// Files larger than this are damage, not data (1 MiB).
inline constexpr std::size_t kDurableFileLimit = std::size_t{1} << 20;

// What DurableFile::read() found.
struct FileRead {
    enum class State {
        kAbsent,      // no such file: a first run
        kRead,        // `text` holds the whole file
        kTooLarge,    // larger than the limit; nothing was kept in memory
        kUnreadable,  // exists but cannot be read (`error`); it must be left as it is
    };
    State state = State::kAbsent;
    std::string text;
    FileError error;
};

// A small file that must never be lost or torn (prefs.json, settings.json), kept with the
// usual crash-safe steps:
//   - read(): only "no such file" is a first run; a file that exists but cannot be read
//     (permission, I/O error, a directory or device in its place) is reported, never
//     taken as empty.
//   - save(): the text goes to a new temporary file beside the target, is fsynced, renamed
//     over the target and the directory is fsynced: a crash at any moment leaves the old
//     or the new content. A symlink is written through: the temporary is made in the link
//     target's directory and renamed over the target, so the link stays a link.
//   - keep_damaged_copy() before a save: the damaged file is first copied to a new name
//     ("<name>.corrupt-<unix seconds>", then "-2", "-3", ... when taken; an earlier copy is
//     never replaced), fsynced, and only then replaced. A crash leaves either the damaged
//     file in place, or the copy and the new file.
// One process at a time may write a file (the data directory's lock); the object is not
// thread-safe. All steps go through `fs`, which must outlive the object.
class DurableFile {
public:
    explicit DurableFile(std::filesystem::path path, FileSystem& fs = real_file_system(),
                         std::size_t limit = kDurableFileLimit);

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Reads the whole file, at most `limit` bytes of it.
    [[nodiscard]] FileRead read() const;

    // The file on disk is damaged: the next save() keeps a copy of it first, and replaces
    // nothing until that copy is made (a failed copy is tried again at the next save()).
    void keep_damaged_copy() { copy_due_ = true; }
    // Where the damaged file was copied; empty until a copy is made.
    [[nodiscard]] const std::filesystem::path& damaged_copy() const { return damaged_copy_; }

    // Replaces the file's content with `text` as described above; the error of the first
    // step that failed, if any (the old content then stays; call again to retry).
    [[nodiscard]] std::optional<FileError> save(const std::string& text);

    // Removes "<name>.tmp-*" files that a writer killed mid-save left beside the target. Call
    // only while holding the lock that keeps other writers of this file away.
    void remove_stale_temporaries() const;

private:
    // The file that the path names once symlinks are followed (the path itself when it is
    // not a link, or the link dangles at a missing file).
    [[nodiscard]] std::optional<std::filesystem::path> target(FileError& error) const;
    // Copies the damaged `target` through the temporary `tmp` to a new name.
    [[nodiscard]] std::optional<FileError> copy_aside(const std::filesystem::path& target,
                                                      const std::filesystem::path& tmp);
    // Makes the new file `tmp`, lets `fill(fd)` write it, fsyncs and closes it.
    template <typename Fill>
    [[nodiscard]] std::optional<FileError> write_temporary(const std::filesystem::path& tmp, Fill&& fill);

    std::filesystem::path path_;
    FileSystem* fs_ = nullptr;
    std::size_t limit_ = kDurableFileLimit;
    bool copy_due_ = false;
    std::filesystem::path damaged_copy_;
};

}  // namespace convoy
