/*
 * Loads the game settings from a file, keeps them in memory and writes them back whole. Edits only
 * mark the store dirty; flush or flush_all then does the writing, and the destructor makes a last
 * attempt. Writes go through a temporary file and a rename, so a crash does not leave half a file.
 * Text that parses with problems is first copied aside, and only then replaced by the values that
 * could be read.
 */
#include "platform/settings_store.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/debug_log.h"

namespace convoy {

namespace {

namespace fs = std::filesystem;

// A write may take only part of the text or be interrupted by a signal, so it carries on from what
// has been written until nothing is left.
bool write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file holding `text`, fsynced; false (with `error`) when it cannot be made. `exclusive`
// refuses to replace an existing file.
bool write_new_file(const fs::path& file, const std::string& text, bool exclusive, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        error = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // fsync can report a disk error that write did not, so success needs both.
    const bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    if (!ok) {
        // The message is made before close and unlink, either of which may change errno.
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    // A partly written file is removed, so that it cannot be taken for a whole one.
    if (!ok) {
        ::unlink(file.c_str());
    }
    return ok;
}

// A new or renamed entry belongs to the directory, so syncing the file alone does not make its
// name last. This is a best effort: a failure is not reported.
void fsync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporary file, fsync, rename over `file`, fsync of the directory: the file holds either
// its old or its new text at every moment.
bool replace_atomically(const fs::path& file, const std::string& text, std::string& error) {
    // The temporary file sits beside the target because rename cannot cross file systems. The
    // process id keeps two running games from sharing one, and a leftover of the same name is
    // overwritten.
    fs::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid());
    if (!write_new_file(tmp, text, false, error)) {
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    fsync_directory(file.has_parent_path() ? file.parent_path() : fs::path("."));
    return true;
}

// Copies the damaged text aside under a name no earlier copy holds.
fs::path keep_copy(const fs::path& file, const std::string& text, std::string& error) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Names run from .corrupt-<seconds> through -1 up to -999. Exclusive creation makes a taken
    // name fail instead of overwriting an earlier copy.
    for (int n = 0; n < 1000; ++n) {
        fs::path copy = file;
        copy += ".corrupt-" + std::to_string(stamp) + (n == 0 ? std::string() : "-" + std::to_string(n));
        std::string why;
        if (write_new_file(copy, text, true, why)) {
            fsync_directory(file.has_parent_path() ? file.parent_path() : fs::path("."));
            return copy;
        }
        if (errno != EEXIST) {
            error = why;
            return {};
        }
    }
    error = "no free name for a copy of " + file.string();
    return {};
}

}  // namespace

SettingsStore::SettingsStore(fs::path path, DebugLog& log) : path_(std::move(path)), log_(&log) {
    // Cleared so that an error left by an earlier call is not quoted as the reason below.
    errno = 0;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A check that itself fails, for instance for lack of permission, counts as a file that
        // exists, so that it is not mistaken for a first run.
        const bool exists = fs::exists(path_, ec) || (ec && ec != std::errc::no_such_file_or_directory);
        if (exists) {
            read_error_ = path_.string() + ": " + (errno != 0 ? std::strerror(errno) : "cannot be read");
        }
        return;  // no file yet: a first run with the defaults
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Opening a directory as a stream can succeed on Linux, so it is ruled out separately.
    if (in.bad() || fs::is_directory(path_)) {
        read_error_ = path_.string() + ": cannot be read";
        return;
    }
    SettingsLoad load = parse_settings(text.str());
    settings_ = load.settings;
    problems_ = std::move(load.problems);
    if (problems_.empty()) {
        return;
    }
    for (const std::string& problem : problems_) {
        log.write("warning: settings file " + path_.string() + ": " + problem);
    }
    std::string error;
    kept_copy_ = keep_copy(path_, text.str(), error);
    if (kept_copy_.empty()) {
        // Without a copy the damaged file must stay as it is: nothing is written this run.
        log.write("warning: settings file " + path_.string() + " could not be copied aside (" + error +
                  "); it is left as it is and this run's settings are not saved");
        path_.clear();
        return;
    }
    log.write("warning: settings file " + path_.string() + " was copied to " + kept_copy_.string() +
              "; the values that could be read are kept");
    // The copy exists by now, so the damaged file can be replaced at once and the next start finds
    // one that parses.
    dirty_ = true;
    flush();
}

// Uses flush_all because flush does not write for a changed window place alone.
SettingsStore::~SettingsStore() {
    flush_all();
}

// Edits a copy, so an edit that changes nothing neither moves the revision nor causes a write, and
// one that throws leaves the settings as they were. Saving waits for a flush.
void SettingsStore::change(const std::function<void(GameSettings&)>& edit) {
    GameSettings next = settings_;
    edit(next);
    if (next == settings_) {
        return;
    }
    settings_ = next;
    ++revision_;
    dirty_ = true;
}

// Window moves set their own flag and leave the revision alone, so dragging a window neither looks
// like a settings change nor makes flush write.
void SettingsStore::note_window_place(int width, int height, int x, int y) {
    GameSettings& s = settings_;
    if (s.window_width == width && s.window_height == height && s.window_x == x && s.window_y == y) {
        return;
    }
    s.window_width = std::clamp(width, kMinWindowSide, kMaxWindowSide);
    s.window_height = std::clamp(height, kMinWindowSide, kMaxWindowSide);
    s.window_x = x;
    s.window_y = y;
    place_dirty_ = true;
}

// True also when there was nothing to save. A write made here stores the window place too, since
// the file is written whole.
bool SettingsStore::flush() {
    return !dirty_ || write();
}

bool SettingsStore::flush_all() {
    return !(dirty_ || place_dirty_) || write();
}

bool SettingsStore::write() {
    // An empty path means saving is off for this run, so the flags are dropped and the call counts
    // as done.
    if (path_.empty()) {
        dirty_ = false;
        place_dirty_ = false;
        return true;
    }
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    std::string error;
    if (!replace_atomically(path_, settings_json(settings_), error)) {
        // One warning covers a run of failures, and a success arms it again. The dirty flags stay
        // set on failure, so the next flush retries.
        if (!write_failure_reported_ && log_ != nullptr) {
            log_->write("warning: settings not saved: " + error);
        }
        write_failure_reported_ = true;
        return false;
    }
    write_failure_reported_ = false;
    dirty_ = false;
    place_dirty_ = false;
    return true;
}

// A directory given by the caller is used as it is, with nothing appended. Otherwise
// XDG_CONFIG_HOME wins over HOME, and an empty value counts as unset. With only HOME=/home/me the
// result is /home/me/.config/convoy; without HOME it is relative to the working directory.
fs::path resolve_config_dir(const std::string& config_dir) {
    if (!config_dir.empty()) {
        return config_dir;
    }
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg) / "convoy";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".config" / "convoy";
}

}  // namespace convoy
