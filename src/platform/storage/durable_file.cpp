#include "platform/storage/durable_file.h"

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser keeps the data directory in memory and copies it to IndexedDB when asked:
// the page's Module.convoyPersist(), where it defines one, schedules that copy.
// clang-format off
EM_JS(void, convoy_persist, (), {
    if (typeof Module !== 'undefined' && typeof Module['convoyPersist'] === 'function') {
        try {
            Module['convoyPersist']();
        } catch (e) {
            err('convoyPersist failed: ' + e);
        }
    }
});
// clang-format on
#endif

namespace convoy {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 64 * 1024;
constexpr int kMostLinks = 40;  // as the kernel's own limit on symlinks in a path
constexpr int kMostCopyNames = 1000;

fs::path directory_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

FileError failure(const std::string& what, int error) {
    return FileError{what, error_text(error)};
}

int write_all(FileSystem& files, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t put = 0;
        if (int e = files.write(fd, data, size, put); e != 0) {
            return e;
        }
        if (put == 0) {
            return EIO;  // a write that makes no progress would loop for ever
        }
        data += put;
        size -= put;
    }
    return 0;
}

// A rename or a new name is durable only once its directory entry is.
std::optional<FileError> sync_directory(FileSystem& files, const fs::path& dir) {
    int fd = -1;
    int e = files.open_directory(dir, fd);
    if (e == 0) {
        e = files.fsync(fd);
        files.close(fd);
    }
    if (e != 0) {
        return failure("cannot sync the directory " + dir.string(), e);
    }
    return std::nullopt;
}

}  // namespace

DurableFile::DurableFile(fs::path path, FileSystem& files, std::size_t limit)
    : path_(std::move(path)), fs_(&files), limit_(limit) {}

FileRead DurableFile::read() const {
    FileRead result;
    int fd = -1;
    int e = fs_->open_read(path_, fd);
    if (e == ENOENT) {
        return result;
    }
    if (e != 0) {
        result.state = FileRead::State::kUnreadable;
        result.error = failure("cannot open " + path_.string(), e);
        return result;
    }
    bool regular = false;
    e = fs_->is_regular(fd, regular);
    if (e != 0 || !regular) {
        fs_->close(fd);
        result.state = FileRead::State::kUnreadable;
        result.error = e != 0 ? failure("cannot read " + path_.string(), e)
                              : FileError{"cannot read " + path_.string(),
                                          "not a regular file (a directory, device or pipe is in its place)"};
        return result;
    }
    std::string text;
    std::vector<char> buffer(kChunk);
    for (;;) {
        std::size_t got = 0;
        e = fs_->read(fd, buffer.data(), buffer.size(), got);
        if (e != 0 || got == 0) {
            break;
        }
        if (text.size() + got > limit_) {
            fs_->close(fd);
            result.state = FileRead::State::kTooLarge;
            return result;
        }
        text.append(buffer.data(), got);
    }
    fs_->close(fd);
    if (e != 0) {
        result.state = FileRead::State::kUnreadable;
        result.error = failure("cannot read " + path_.string(), e);
        return result;
    }
    result.state = FileRead::State::kRead;
    result.text = std::move(text);
    return result;
}

std::optional<fs::path> DurableFile::target(FileError& error) const {
    fs::path at = path_;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        fs::path next;
        const int e = fs_->read_link(at, next);
        if (e == EINVAL || e == ENOENT) {
            return at;  // not a link (or nothing there yet): this is the file to write
        }
        if (e != 0) {
            error = failure("cannot follow the link " + at.string(), e);
            return std::nullopt;
        }
        at = next.is_absolute() ? next : directory_of(at) / next;
    }
    error = failure("cannot follow the link " + path_.string(), ELOOP);
    return std::nullopt;
}

// On any failure the temporary file is removed again, so a failed step leaves nothing behind.
template <typename Fill>
std::optional<FileError> DurableFile::write_temporary(const fs::path& tmp, Fill&& fill) {
    int fd = -1;
    int e = fs_->create_new(tmp, fd);
    if (e == EEXIST) {
        // Our own name: left by an earlier failed step of this process.
        fs_->unlink(tmp);
        e = fs_->create_new(tmp, fd);
    }
    if (e != 0) {
        return failure("cannot create " + tmp.string(), e);
    }
    std::optional<FileError> error = fill(fd);
    if (!error) {
        if (e = fs_->fsync(fd); e != 0) {
            error = failure("cannot sync " + tmp.string(), e);
        }
    }
    // close() can be where a full disk or a lost network share is reported.
    if (e = fs_->close(fd); e != 0 && !error) {
        error = failure("cannot write " + tmp.string(), e);
    }
    if (error) {
        fs_->unlink(tmp);
    }
    return error;
}

std::optional<FileError> DurableFile::copy_aside(const fs::path& file, const fs::path& tmp) {
    int from = -1;
    int e = fs_->open_read(file, from);
    if (e == ENOENT) {
        return std::nullopt;  // the damaged file is gone already: nothing left to keep
    }
    if (e != 0) {
        return failure("cannot open " + file.string() + " to keep a copy", e);
    }
    // The copy is made under the temporary name and named only once complete, so that no
    // "corrupt" name ever holds half a copy.
    std::optional<FileError> error = write_temporary(tmp, [&](int to) -> std::optional<FileError> {
        std::vector<char> buffer(kChunk);
        for (;;) {
            std::size_t got = 0;
            if (int r = fs_->read(from, buffer.data(), buffer.size(), got); r != 0) {
                return failure("cannot read " + file.string(), r);
            }
            if (got == 0) {
                return std::nullopt;
            }
            if (int w = write_all(*fs_, to, buffer.data(), got); w != 0) {
                return failure("cannot write " + tmp.string(), w);
            }
        }
    });
    fs_->close(from);
    if (error) {
        return error;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string stem = file.string() + ".corrupt-" + std::to_string(seconds);
    fs::path copy;
    for (int n = 1; n <= kMostCopyNames; ++n) {
        copy = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        e = fs_->rename_new(tmp, copy);
        if (e != EEXIST) {
            break;
        }
    }
    if (e != 0) {
        fs_->unlink(tmp);
        return failure("cannot name the copy " + copy.string(), e);
    }
    damaged_copy_ = copy;
    return std::nullopt;
}

std::optional<FileError> DurableFile::save(const std::string& text) {
    FileError error;
    const std::optional<fs::path> file = target(error);
    if (!file) {
        return error;
    }
    fs::path tmp = *file;
    tmp += ".tmp-" + std::to_string(::getpid());
    if (copy_due_) {
        if (damaged_copy_.empty()) {
            if (auto err = copy_aside(*file, tmp)) {
                return err;
            }
        }
        // The copy's name must be durable before the damaged file is replaced.
        if (auto err = sync_directory(*fs_, directory_of(*file))) {
            return err;
        }
        copy_due_ = false;
    }
    std::optional<FileError> written = write_temporary(tmp, [&](int fd) -> std::optional<FileError> {
        if (int e = write_all(*fs_, fd, text.data(), text.size()); e != 0) {
            return failure("cannot write " + tmp.string(), e);
        }
        return std::nullopt;
    });
    if (written) {
        return written;
    }
    if (int e = fs_->rename(tmp, *file); e != 0) {
        fs_->unlink(tmp);
        return failure("cannot replace " + file->string(), e);
    }
#ifdef __EMSCRIPTEN__
    // The new content is in place; the directory sync below is a no-op in the browser.
    convoy_persist();
#endif
    return sync_directory(*fs_, directory_of(*file));
}

void DurableFile::remove_stale_temporaries() const {
    FileError ignored;
    const fs::path file = target(ignored).value_or(path_);
    const std::string prefix = file.filename().string() + ".tmp-";
    std::vector<std::string> names;
    if (fs_->list_directory(directory_of(file), names) != 0) {
        return;
    }
    for (const std::string& name : names) {
        if (name.rfind(prefix, 0) == 0) {
            fs_->unlink(directory_of(file) / name);
        }
    }
}

}  // namespace convoy
