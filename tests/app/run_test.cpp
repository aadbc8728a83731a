/*
 * Checks the app's command line and whole game runs from outside: options go in, and the exit
 * code, the one-line JSON summary, the error text, the log and the scene reached are compared.
 * Tests of the parser and of the device choice come first and start no run. The later ones lay out
 * a temporary data directory, with a seeded prefs.json, config or damaged file where the case
 * needs one, then start the game on it. The files must be written before the run, since they are
 * its input. Exit code 2 stands for a refused argument, and 1 for a file or directory the run
 * cannot use.
 */
#include "app/run.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/app_options.h"
#include "app_test_kit.h"
#include "platform/engine/desktop_device.h"
#include "platform/window/rumble_device.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;

// Puts a program name in front, as argv has one, so that the caller's first flag is not taken for
// it. The vector is a copy, so the insert leaves the case lists of the tests untouched.
ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "convoy");
    return parse_app_options(static_cast<int>(args.size()), args.data());
}

TEST(AppOptions, BadArgumentsExitWithTwoAndNameTheProblem) {
    // A seed must fit 64 unsigned bits: 18446744073709551616 is 2^64, one too many, while one less
    // is accepted further down. "nan" and "inf" are here because ordinary number parsing takes
    // them as valid doubles, and "12x" because a parser that stops at the first bad character
    // would read 12.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames", "abc"}, {"--frames", "0"}, {"--no-such-flag"}, {"--fps", "abc"},
        {"--fps", "nan"},    {"--fps", "inf"},  {"--autoplay="},    {"--seed", "18446744073709551616"},
        {"--seed", "-1"},    {"--seed", "12x"}};
    for (const auto& args : bad) {
        ParsedOptions p = parse(args);
        EXPECT_FALSE(p.options.has_value()) << args[0];
        EXPECT_EQ(p.exit_code, 2) << args[0];
        // Looks for the argument as typed, so for "--autoplay=" the message has to hold the equals
        // sign too.
        EXPECT_NE(p.message.find(args[0]), std::string::npos) << p.message;
    }
    ParsedOptions ok = parse({"--headless", "--frames", "5", "--data-dir", "/tmp/x", "--seed",
                              "18446744073709551615", "--autoplay=idle", "--fps", "30"});
    ASSERT_TRUE(ok.options.has_value()) << ok.message;
    EXPECT_EQ(ok.options->seed, 18446744073709551615ULL);
    EXPECT_EQ(ok.options->autoplay, AutoplayMode::kIdle);
    EXPECT_EQ(ok.options->fps, 30.0);
    EXPECT_TRUE(ok.options->headless);
    EXPECT_EQ(ok.options->frames, 5);
    EXPECT_EQ(resolve_data_dir(*ok.options), "/tmp/x");
}

// A window run vibrates through the rumble wrapper (a checkpoint's vibration rumbles a
// connected gamepad); a headless run keeps the plain desktop device. With no gamepad open a
// vibration rumbles nothing, logs nothing, and links still reach the desktop's checks.
TEST(RunDevice, AWindowRunRumblesGamepadsAndAHeadlessRunDoesNot) {
    testing::TestEngine t;
    // The two casts go together: the first says which device a headless run gets, the second that
    // it is not the rumble wrapper.
    std::unique_ptr<Device> headless = make_run_device(false, t->log());
    EXPECT_NE(dynamic_cast<DesktopDevice*>(headless.get()), nullptr);
    EXPECT_EQ(dynamic_cast<RumbleDevice*>(headless.get()), nullptr);

    t->set_device(make_run_device(true, t->log()));
    // A borrowed pointer to the device the engine now holds; it is valid only until another device
    // is set or the engine goes.
    auto* rumble = dynamic_cast<RumbleDevice*>(&t->device());
    ASSERT_NE(rumble, nullptr);
    t->device().vibrate();
    t->device().vibrate();
    EXPECT_EQ(rumble->last_rumbled(), 0);
    // Must stand before the link is tried: the log is empty here, so the single line counted at
    // the end can only come from the refused link, not from the two vibrations.
    EXPECT_TRUE(t.log().lines().empty());
    EXPECT_FALSE(t->device().open_link("file:///etc/passwd"));
    ASSERT_EQ(t.log().lines().size(), 1U);
}

TEST(RunGame, HeadlessRunPrintsOneSummaryLineAndKeepsTheStore) {
    std::string tmpl = (fs::temp_directory_path() / "convoy-run-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer and
    // not a c_str().
    fs::path dir = ::mkdtemp(tmpl.data());
    std::ofstream(dir / "prefs.json") << R"({"cash": 1200, "levelno": 2})";
    AppOptions o;
    o.headless = true;
    o.frames = 3;
    o.data_dir = dir.string();
    o.config_dir = (dir / "config").string();
    o.log_file = (dir / "log.txt").string();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_game(o, out, err), 0) << err.str();
    // Parsing the whole of the output also proves that nothing else was printed there: a second
    // line or stray text after the object would make the parse throw.
    nlohmann::json summary = nlohmann::json::parse(out.str());
    EXPECT_EQ(summary["result"], "frames");
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["cash"], 1200);
    EXPECT_EQ(summary["level"], 2);
    fs::remove_all(dir);
}

// --frame-cpu N reports the CPU of frames N to the end on the error stream, and says so
// when the run ended before frame N; the summary line is the same either way.
TEST(RunGame, FrameCpuReportsTheFramesFromTheOneAsked) {
    testing::TempDir dir;
    struct Case {
        int from;
        std::string expected;
    };
    // Frames count from 0: a run of 3 has frames 0, 1 and 2, so asking from frame 1 reports 2 of
    // them, and frame 5 is never reached. The first text stops before the measured figures, which
    // differ from run to run.
    for (const Case& c : {Case{1, "frame cpu: 2 frames from frame 1, "},
                          Case{5, "frame cpu: the run ended at frame 3, before frame 5\n"}}) {
        AppOptions o = testing::headless(dir);
        o.frames = 3;
        o.frame_cpu_from = c.from;
        const testing::RunOutcome r = testing::run(o);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.summary["frames"], 3);
        // rfind with position 0 can match only at the start, so the report must be the first thing
        // on the error stream.
        EXPECT_EQ(r.err.rfind(c.expected, 0), 0U) << r.err;
    }
    ParsedOptions p = parse({"--frame-cpu", "-1"});
    EXPECT_EQ(p.exit_code, 2);
}

TEST(RunGame, AnUnusableDataDirectoryExitsWithOne) {
    std::string tmpl = (fs::temp_directory_path() / "convoy-run-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    // A regular file stands where the directory should be. Unlike missing permissions, this stops
    // a run by root as well.
    std::ofstream(dir / "file") << "x";
    AppOptions o;
    o.frames = 1;
    o.data_dir = (dir / "file").string();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_game(o, out, err), 1);
    EXPECT_NE(err.str().find((dir / "file").string()), std::string::npos);
    EXPECT_TRUE(out.str().empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::headless;
using testing::run;
using testing::TempDir;

using testing::AssetsCopy;

// Counts newline characters, so an unfinished last line is not counted: "a\nb" gives 1. A result
// of 1 for a lone message therefore also shows that it ends its line.
int line_count(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RunGame, ADamagedPrefsFileIsNamedOnOneLineAndTheRunGoesOn) {
    TempDir dir;
    // The object is cut off before its closing brace. The cash of 0 expected below shows that the
    // readable 12 is not salvaged from it.
    std::ofstream(dir.path() / "prefs.json") << "{\"cash\": 12";
    AppOptions o = headless(dir);
    o.frames = 2;
    testing::RunOutcome r = run(o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find((dir.path() / "prefs.json").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kept aside"), std::string::npos) << r.err;
    EXPECT_EQ(r.summary["cash"], 0);
}

TEST(RunGame, ABadConfigKeyOrTypeStopsTheRunWithOneLineNamingFileAndKey) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"simulation": {"admob": {"fill": 2}}})", "simulation.admob: fill"},
        {R"({"no_such_key": 1})", "no_such_key"},
        {R"({"AdsManager": {"debugLogEnable": "yes"}})", "AdsManager.debugLogEnable"},
        {R"({"AdsManager": {"NoSuchSetting": 1}})", "AdsManager.NoSuchSetting"},
    };
    for (const auto& [text, key] : cases) {
        TempDir dir;
        const fs::path config = dir.path() / "config.json";
        std::ofstream(config) << text;
        AppOptions o = headless(dir);
        o.config_file = config.string();
        o.frames = 2;
        testing::RunOutcome r = run(o);
        EXPECT_EQ(r.exit_code, 1) << text;
        // A null summary means the run stopped before it had a result to print.
        EXPECT_TRUE(r.summary.is_null()) << text;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(config.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(key), std::string::npos) << r.err;
    }
    TempDir dir;
    AppOptions o = headless(dir);
    o.config_file = (dir.path() / "missing.json").string();
    testing::RunOutcome missing = run(o);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;
}

TEST(RunGame, ABrokenLevelFileStopsTheRunNamingFileEntryAndField) {
    AssetsCopy assets;
    const fs::path level = assets.dir.path() / "levels" / "level_03.json";
    std::ifstream in(level);
    nlohmann::json content = nlohmann::json::parse(in);
    // Index 1 is the second checkpoint, and its middle size is negative. The test picks no level
    // to play, so the error must come from checking the level files at the start and not from
    // entering level 3.
    content["checkpoints"][1]["size"] = {11, -4, 4};
    std::ofstream(level, std::ios::trunc) << content.dump();
    TempDir dir;
    AppOptions o = headless(dir);
    o.frames = 2;
    testing::RunOutcome r = run(o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    // The path expected is the one inside the copy, so this also shows that the run read the
    // altered assets. The copy has to outlive the run.
    EXPECT_NE(r.err.find(level.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("checkpoints[1]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("size"), std::string::npos) << r.err;
}

// --screen N passes through the start-up screen (the consent dialog on a first launch, the
// networks' start) and then stays on screen N: the level selection, the ad test panel.
TEST(RunGame, AScreenIsReachedThroughTheStartUpScreenAndStays) {
    struct Case {
        int screen;
        bool first_launch;
    };
    for (const Case c : {Case{3, false}, Case{6, false}, Case{3, true}}) {
        TempDir dir;
        if (!c.first_launch) {
            // A stored consent answer spares the run the dialog; without it the first-launch case
            // has to press GDPRAgree itself.
            std::ofstream(dir.path() / "prefs.json") << R"({"GDPRPolicy": 1})";
        }
        std::ifstream shipped(fs::path(CONVOY_ASSETS_DIR) / "config" / "default.json");
        nlohmann::json config = nlohmann::json::parse(shipped);
        // The shipped settings are kept but for the debug log, which is switched on because the
        // checks below read its lines.
        config["AdsManager"]["debugLogEnable"] = true;
        std::ofstream(dir.path() / "config.json") << config.dump();
        AppOptions o = headless(dir);
        o.config_file = (dir.path() / "config.json").string();
        o.screen = c.screen;
        if (c.first_launch) {
            o.presses = {{"GDPRAgree", 1.0}};
        }
        o.frames = 900;
        testing::RunOutcome r = run(o);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.summary["screen"], c.screen) << c.screen;
        std::ifstream log(dir.path() / "log.txt");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        // This line comes from the networks' start, so it shows that the run went through the
        // start-up screen and did not jump straight to the one asked for.
        EXPECT_NE(text.find("InitializeGoogleMobileAds At Adsmanager"), std::string::npos) << c.screen;
        EXPECT_EQ(text.find("instance not created"), std::string::npos) << c.screen;
    }
}

// The debug log goes to convoy.log in the data directory by default, to standard error with
// --log -, and to the file --log names; the terminal otherwise hears nothing of it.
TEST(RunGame, TheDebugLogGoesToConvoyLogByDefaultAndToTheTerminalOnlyWithLogDash) {
    for (const std::string log : {"", "-", "named.log"}) {
        TempDir dir;
        AppOptions o = headless(dir);
        o.log_file = log.empty() || log == "-" ? log : (dir.path() / log).string();
        o.frames = 30;
        testing::RunOutcome r = run(o);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // For "-" this names a file that does not exist, so the text stays empty; the check then
        // reads the error stream instead.
        const fs::path file = dir.path() / (log.empty() ? "convoy.log" : log);
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string& where = log == "-" ? r.err : text;
        EXPECT_NE(where.find("applovin custom event registered in onenable"), std::string::npos)
            << "--log " << log;
        if (log != "-") {
            EXPECT_TRUE(r.err.empty()) << "--log " << log << ": " << r.err;
        }
    }
}

TEST(RunGame, LevelAndVehicleThatTheStoredProgressDoesNotOpenAreRefused) {
    struct Case {
        std::optional<int> level;
        std::optional<int> vehicle;
        std::optional<int> screen;
        const char* says;
    };
    // Judged against the progress stored below: unlocklevelno 2 leaves level 3 closed, and vehicle
    // 2 is not owned. The unset fields stay empty, so each case has one thing to refuse.
    const Case cases[] = {
        {3, std::nullopt, std::nullopt, "--level 3: not open"},
        {12, std::nullopt, std::nullopt, "--level 12"},
        {std::nullopt, 2, std::nullopt, "--vehicle 2: not owned"},
        {std::nullopt, 7, std::nullopt, "--vehicle 7"},
        {std::nullopt, std::nullopt, 40, "--screen 40"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.path() / "prefs.json") << R"({"unlocklevelno": 2, "vehicle1lock": 1})";
        AppOptions o = headless(dir);
        o.autoplay = AutoplayMode::kDrive;
        o.level = c.level;
        o.vehicle = c.vehicle;
        o.screen = c.screen;
        testing::RunOutcome r = run(o);
        // The same code as for a malformed argument, although this refusal comes from the run: it
        // depends on the stored progress, which the parser does not see.
        EXPECT_EQ(r.exit_code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
    }
}

}  // namespace
}  // namespace convoy
