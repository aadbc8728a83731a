/*
 * Runs a settings store against real files in temporary directories and judges it by what is on
 * disk afterwards. The tests change values through the store, flush it or let it go out of scope,
 * then read the file with parse_settings or a second store. The inner blocks matter, because the
 * end of a store also saves what a flush held back. The last test covers the choice of config
 * directory and changes the process environment while it runs.
 */
#include "platform/storage/settings_store.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/debug_log.h"
#include "support/temp_dir.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only a name that starts with the prefix counts, so settings.json itself is left out. The order
// of the result is whatever the directory iteration gives.
std::vector<fs::path> copies_of(const fs::path& dir) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) {
            copies.push_back(entry.path());
        }
    }
    return copies;
}

TEST(SettingsStore, AFirstRunWritesNothingUntilAChangeAndTheChangeReadsBack) {
    TempDir dir;
    DebugLog log;
    const fs::path file = dir.path() / "convoy" / "settings.json";
    {
        SettingsStore store(file, log);
        EXPECT_EQ(store.get(), GameSettings{});
        EXPECT_TRUE(store.read_error().empty());
        // A flush with nothing to save succeeds, and it must not create the file or its directory.
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(fs::exists(file));
        const auto before = store.revision();
        store.change([](GameSettings& s) { s.music_volume = 0.4F; });
        store.change([](GameSettings& s) { s.music_volume = 0.4F; });  // no change: no revision
        EXPECT_EQ(store.revision(), before + 1);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(fs::exists(file)) << "the directory is made on the first save";
        // The window's place waits for the end of the run.
        store.note_window_place(1000, 600, 5, 6);
        ASSERT_TRUE(store.flush());
        // The file still holds the default width of 1280 although the store was told 1000 before
        // the flush. The 1000 is written when the store is destroyed at the end of this block.
        EXPECT_EQ(parse_settings(read(file)).settings.window_width, 1280);
    }
    SettingsStore again(file, log);
    EXPECT_FLOAT_EQ(again.get().music_volume, 0.4F);
    EXPECT_EQ(again.get().window_width, 1000);
    EXPECT_EQ(again.get().window_x, 5);
}

TEST(SettingsStore, ADamagedFileIsCopiedAsideOnceAndWhatCouldBeReadIsSaved) {
    TempDir dir;
    DebugLog log;
    const fs::path file = dir.path() / "settings.json";
    // The text is valid JSON with one bad value: 7 lies outside the range 0 to 1 for a volume, so
    // one problem is expected and the music volume of 0.3 survives.
    const std::string damaged = R"({"audio": {"music": 0.3, "master": 7}})";
    std::ofstream(file) << damaged;
    {
        SettingsStore store(file, log);
        ASSERT_EQ(store.problems().size(), 1U);
        EXPECT_FLOAT_EQ(store.get().music_volume, 0.3F);
        ASSERT_FALSE(store.kept_copy().empty());
        EXPECT_EQ(read(store.kept_copy()), damaged);
    }
    // The block above neither changed a value nor flushed, so the sound file found here was
    // written by the store on its own.
    const SettingsLoad saved = parse_settings(read(file));
    EXPECT_TRUE(saved.problems.empty());
    EXPECT_FLOAT_EQ(saved.settings.music_volume, 0.3F);
    // A second damaged file in the same second gets a copy of its own.
    std::ofstream(file) << "not json";
    { SettingsStore store(file, log); }
    const std::vector<fs::path> copies = copies_of(dir.path());
    ASSERT_EQ(copies.size(), 2U);
    // The two copies come in no fixed order, so they are compared with each other. Equal texts
    // would mean that one of the damaged files was lost.
    EXPECT_NE(read(copies[0]), read(copies[1]));
}

TEST(SettingsStore, AFileThatCannotBeReadIsAnErrorAndIsLeftAlone) {
    TempDir dir;
    DebugLog log;
    const fs::path file = dir.path() / "settings.json";
    fs::create_directory(file);  // a directory where the file should be
    SettingsStore store(file, log);
    // Unlike a missing file, which leaves read_error empty, something unreadable at the path is
    // reported with that path.
    EXPECT_NE(store.read_error().find(file.string()), std::string::npos) << store.read_error();
    EXPECT_TRUE(fs::is_directory(file));
}

// Dotfile managers keep settings.json as a link into their own tree: the link stays a link.
TEST(SettingsStore, ASymlinkedFileIsWrittenThroughToItsTarget) {
    TempDir dir;
    DebugLog log;
    fs::create_directory(dir.path() / "dotfiles");
    const fs::path target = dir.path() / "dotfiles" / "convoy-settings.json";
    std::ofstream(target) << R"({"gamepad": {"vibration": false}})";
    const fs::path link = dir.path() / "settings.json";
    fs::create_symlink(target, link);
    {
        SettingsStore store(link, log);
        EXPECT_FALSE(store.get().vibration);
        // Only vsync is changed, so the vibration value read through the link has to survive the
        // rewrite of the whole file.
        store.change([](GameSettings& s) { s.vsync = false; });
        ASSERT_TRUE(store.flush()) << store.save_error();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    const GameSettings kept = parse_settings(read(target)).settings;
    EXPECT_FALSE(kept.vibration);
    EXPECT_FALSE(kept.vsync);
}

TEST(SettingsStore, ConfigDirectoryFollowsTheOptionThenXdgThenHome) {
    EXPECT_EQ(resolve_config_dir("/given"), fs::path("/given"));
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv and unsetenv calls below may invalidate the pointer
    // that getenv returned.
    const std::string saved = xdg != nullptr ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(resolve_config_dir(""), fs::path("/xdg/convoy"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(resolve_config_dir(""), fs::path(std::getenv("HOME")) / ".config" / "convoy");
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (xdg != nullptr) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace convoy
