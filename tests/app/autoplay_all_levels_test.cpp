// The autoplay on every playable level with every vehicle: the courses and vehicles of the
// content, driven by the computer driver, are each won within the level's time limit.
// Each pair is its own test, so ctest runs them in parallel processes.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "layouts/content/level_content.h"

namespace convoy {
namespace {

using testing::headless;
using testing::run;
using testing::TempDir;

struct Pair {
    int level = 1;
    int vehicle = 0;
};

class AutoplayEveryLevel : public ::testing::TestWithParam<Pair> {};

TEST_P(AutoplayEveryLevel, WinsWithinTheTimeLimit) {
    const Pair p = GetParam();
    TempDir dir;
    // Consent answered, every level open, every vehicle owned, the pair stored as chosen.
    std::ofstream(dir.path() / "prefs.json")
        << "{\"GDPRPolicy\": 1, \"unlocklevelno\": 10, \"levelno\": " << p.level
        << ", \"vehicle\": " << p.vehicle
        << ", \"vehicle1lock\": 1, \"vehicle2lock\": 1, \"vehicle3lock\": 1, "
           "\"vehicle4lock\": 1}";
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    o.level = p.level;
    o.vehicle = p.vehicle;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "win") << r.summary.dump();
    EXPECT_EQ(r.summary["vehicle"], p.vehicle);
    EXPECT_EQ(r.summary["level"], p.level);
    EXPECT_EQ(r.summary["stored_level"], p.level + 1);
    EXPECT_LT(r.summary["game_time"].get<double>(), level_time_limit_seconds(p.level)) << r.summary.dump();
}

std::vector<Pair> every_pair() {
    std::vector<Pair> pairs;
    for (int level = 1; level <= 9; ++level) {
        for (int vehicle = 0; vehicle < 5; ++vehicle) {
            pairs.push_back({level, vehicle});
        }
    }
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Content, AutoplayEveryLevel, ::testing::ValuesIn(every_pair()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                    std::to_string(info.param.vehicle);
                         });

}  // namespace
}  // namespace convoy
