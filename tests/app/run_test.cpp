#include "app/run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/app_options.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;

ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "convoy");
    return parse_app_options(static_cast<int>(args.size()), args.data());
}

TEST(AppOptions, BadArgumentsExitWithTwoAndNameTheProblem) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frames", "abc"}, {"--frames", "0"}, {"--no-such-flag"}};
    for (const auto& args : bad) {
        ParsedOptions p = parse(args);
        EXPECT_FALSE(p.options.has_value()) << args[0];
        EXPECT_EQ(p.exit_code, 2) << args[0];
        EXPECT_NE(p.message.find(args[0]), std::string::npos) << p.message;
    }
    ParsedOptions ok = parse({"--headless", "--frames", "5", "--data-dir", "/tmp/x"});
    ASSERT_TRUE(ok.options.has_value());
    EXPECT_TRUE(ok.options->headless);
    EXPECT_EQ(ok.options->frames, 5);
    EXPECT_EQ(resolve_data_dir(*ok.options), "/tmp/x");
}

TEST(RunGame, HeadlessRunPrintsOneSummaryLineAndKeepsTheStore) {
    std::string tmpl = (fs::temp_directory_path() / "convoy-run-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    std::ofstream(dir / "prefs.json") << R"({"cash": 1200, "levelno": 2})";
    AppOptions o;
    o.headless = true;
    o.frames = 3;
    o.data_dir = dir.string();
    o.log_file = (dir / "log.txt").string();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_game(o, out, err), 0) << err.str();
    nlohmann::json summary = nlohmann::json::parse(out.str());
    EXPECT_EQ(summary["result"], "frames");
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["cash"], 1200);
    EXPECT_EQ(summary["level"], 2);
    fs::remove_all(dir);
}

TEST(RunGame, AnUnusableDataDirectoryExitsWithOne) {
    std::string tmpl = (fs::temp_directory_path() / "convoy-run-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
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
