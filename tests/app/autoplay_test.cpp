/*
 * Plays whole games in process, without a window, and checks what they leave behind. Each test
 * starts from its own data directory, empty or seeded with a prefs.json, sets the options and
 * calls run. The result is then read from the summary, from the preference, analytics and ad
 * journals in that directory, or from a scene dump. The directory is also what links one run to
 * the next: a test that plays twice on it expects the second run to go on from what the first one
 * stored.
 */
#include "app/autoplay.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "platform/storage/preference_store.h"

namespace convoy {
namespace {

using testing::headless;
using testing::run;
using testing::TempDir;

// Returns the map by value so that callers can index it with [], which a const map doesn't allow.
// A key that isn't in the map reads as 0, so an expected non-zero value also shows that the key
// was stored.
std::map<std::string, std::int32_t> stored(const TempDir& dir) {
    std::ifstream in(dir.path() / "prefs.json");
    std::stringstream text;
    text << in.rdbuf();
    return parse_preferences(text.str()).values;
}

// The lines of DIR/analytics.jsonl.
std::vector<std::string> analytics(const TempDir& dir) {
    std::ifstream in(dir.path() / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Autoplay, FreshDataDirectoryGoesThroughConsentAndTheMenusToAWinOfLevelOne) {
    TempDir dir;
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "win");
    EXPECT_EQ(r.summary["screen"], 5);
    EXPECT_EQ(r.summary["level"], 1) << "the level played";
    EXPECT_EQ(r.summary["stored_level"], 2) << "the level the win stored";
    EXPECT_EQ(r.summary["vehicle"], 0);
    // The idle test below fails the same level at 232 seconds, so a win has to come before that.
    EXPECT_LT(r.summary["game_time"].get<double>(), 232.0);
    // Four checkpoints at 200 and the win's 1000.
    EXPECT_EQ(r.summary["cash"], 1800);
    auto prefs = stored(dir);
    EXPECT_EQ(prefs["GDPRPolicy"], 1);
    EXPECT_EQ(prefs["levelno"], 2);
    EXPECT_EQ(prefs["unlocklevelno"], 3);
    EXPECT_EQ(prefs["cash"], 1800);
    EXPECT_EQ(prefs["vehicle0lock"], 1);
    // Comparing the whole vector checks the order as well, and that no other event was logged. The
    // lines are compared as text, so key order and spacing count too.
    EXPECT_EQ(analytics(dir),
              (std::vector<std::string>{
                  R"({"data":{"mode_index":1},"kind":"custom","name":"mode_num"})",
                  R"({"data":{"level_index":1},"kind":"level_start","name":"level_start"})",
                  R"({"data":{"level_index":1},"kind":"level_complete","name":"level_complete"})"}));
}

// The entries of DIR/ads.jsonl whose event is `event`.
std::vector<nlohmann::json> journal(const TempDir& dir, const std::string& event) {
    std::ifstream in(dir.path() / "ads.jsonl");
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that isn't valid JSON gives a discarded value instead
        // of throwing. The is_object test drops it, and has to come first because value() throws
        // on anything but an object.
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("event", "") == event) {
            out.push_back(std::move(e));
        }
    }
    return out;
}

// What a publisher reads in the journal of a first run: the consent each network got, where
// the breaks were, and what the shows earned.
TEST(Autoplay, TheAdJournalSaysTheConsentEachNetworkGotWhereEachBreakWasAndWhatShowsEarned) {
    std::map<bool, std::map<std::string, std::string>> sent;  // answer -> network -> what
    for (bool agree : {true, false}) {
        // A new directory for each answer, so that the second run is asked for consent again
        // instead of finding the first answer stored.
        TempDir dir;
        AppOptions o = headless(dir);
        o.autoplay = AutoplayMode::kDrive;
        o.consent = agree;
        const testing::RunOutcome r = run(o);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto consent = journal(dir, "consent");
        ASSERT_EQ(consent.size(), 5U);
        for (const auto& e : consent) {
            EXPECT_EQ(e["answer"], agree ? "agree" : "decline");
            // A null "sent" has to be caught before get, which would throw on it.
            sent[agree][e["network"]] = e["sent"].is_null() ? "(nothing)" : e["sent"].get<std::string>();
        }
        std::set<std::string> placements;
        for (const auto& b : journal(dir, "break")) {
            placements.insert(b["placement"].get<std::string>());
            EXPECT_FALSE(b.contains("skipped")) << "a headless run is always in front";
        }
        for (const char* p : {"main_menu", "level_selection", "win"}) {
            EXPECT_TRUE(placements.count(p)) << p << " missing from the breaks of a first run";
        }
        const auto paid = journal(dir, "revenue");
        // Compares the counts of the two kinds of entry; the loop below then checks the content of
        // the priced ones.
        EXPECT_EQ(paid.size(), journal(dir, "show").size()) << "every show is priced";
        for (const auto& e : paid) {
            EXPECT_GT(e["value"].get<double>(), 0.0);
            EXPECT_EQ(e["test"], true) << "the shipped configuration runs test ads";
        }
        EXPECT_EQ(journal(dir, "settings").at(0)["test_mode"], true);
    }
    // These checks need both answers, so they stand after the loop. The ASSERTs inside it leave
    // the test early, so this point is reached only when both runs have succeeded.
    EXPECT_EQ(sent[true]["unity"], "gdpr.consent=true");
    EXPECT_EQ(sent[false]["unity"], "gdpr.consent=false");
    EXPECT_EQ(sent[true]["admob"], "npa=0 on each request");
    EXPECT_EQ(sent[false]["admob"], "npa=1 on each request");
}

TEST(Autoplay, IdleFailsLevelOneAtItsTimeOut) {
    TempDir dir;
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kIdle;
    o.consent = false;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "fail");
    // Accepts 231.9 to 232.1 seconds.
    EXPECT_NEAR(r.summary["game_time"].get<double>(), 232.0, 0.1);
    EXPECT_EQ(r.summary["level"], 1);
    EXPECT_EQ(r.summary["cash"], 0);
    EXPECT_EQ(stored(dir)["GDPRPolicy"], 0);
    // Only the last event is compared. A failed level is logged under the kind "custom", while a
    // won one has the kind "level_complete".
    EXPECT_EQ(analytics(dir).back(), R"({"data":{"level_index":1},"kind":"custom","name":"level_fail"})");
}

// After the last level has been won (stored "levelno" 10, one past the last slot) the
// autoplay plays the last level again instead of waiting on the level selection.
TEST(Autoplay, AfterTheLastLevelItPlaysTheLastLevelAgain) {
    TempDir dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // run reads it.
    std::ofstream(dir.path() / "prefs.json") << R"({"GDPRPolicy": 1, "unlocklevelno": 10, "levelno": 10})";
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    testing::RunOutcome r = run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "win");
    EXPECT_EQ(r.summary["level"], 9);
}

TEST(Autoplay, ASecondRunSkipsConsentAndPlaysTheStoredNextLevel) {
    TempDir dir;
    AppOptions o = headless(dir);
    o.autoplay = AutoplayMode::kDrive;
    ASSERT_EQ(run(o).summary["result"], "win");
    // The consent is settled: the second run's start-up screen never shows the dialog.
    o.dump_scene = (dir.path() / "scene.json").string();
    // With the autoplay off nothing plays the game to a result, so the frame count is what ends
    // this run.
    o.autoplay = AutoplayMode::kOff;
    o.frames = 30;
    testing::RunOutcome first_frames = run(o);
    ASSERT_EQ(first_frames.exit_code, 0) << first_frames.err;
    std::ifstream in(o.dump_scene);
    nlohmann::json scene = nlohmann::json::parse(in);
    bool dialog_seen = false;
    for (const auto& object : scene["objects"]) {
        if (object["name"] == "GDPRDialoge") {
            dialog_seen = true;
            EXPECT_FALSE(object["active"].get<bool>());
        }
    }
    // The dump lists inactive objects too. Without this check, a dump that lacks the dialog would
    // pass the loop without testing anything.
    EXPECT_TRUE(dialog_seen);
    o.dump_scene.clear();
    // Left in place, the limit of 30 frames would also apply to the full game that follows.
    o.frames.reset();
    o.autoplay = AutoplayMode::kDrive;
    testing::RunOutcome second = run(o);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.summary["result"], "win");
    // No level is set in the options, so the 2 comes from what the first win stored; winning it
    // stores 3.
    EXPECT_EQ(second.summary["level"], 2);
    EXPECT_EQ(second.summary["stored_level"], 3);
}

// A vehicle is one entry of vehicles.json: a sixth one, added to the file alone (the jeep's
// model under a name, title, price, paint and objective of its own), stands on the vehicle
// selection as the last of the ring, is bought there under "vehicle5lock" and wins level 1
// with the computer driver.
TEST(Autoplay, AVehicleAddedToTheVehicleFileAloneIsSoldAndWinsLevelOne) {
    // Has to outlive both runs below, since its destructor unsets the variable that leads them to
    // the changed assets.
    testing::AssetsCopy assets;
    const std::filesystem::path file = assets.dir.path() / "vehicles.json";
    nlohmann::json vehicles = testing::read_scene(file.string());
    // A copy, so the changes below leave the jeep's own entry as it was.
    nlohmann::json scout = vehicles["vehicles"][3];  // the jeep's figures
    scout["name"] = "scout_root";
    scout["title"] = "Scout";
    scout["price"] = 6000;
    scout["paint"] = {0.6, 0.2, 0.2};
    scout["objective"] = "Scout the road to the camp";
    // Appended after the five shipped vehicles, it gets index 5, the number in "vehicle5lock" and
    // in both summaries.
    vehicles["vehicles"].push_back(scout);
    std::ofstream(file, std::ios::trunc) << vehicles.dump(2);

    TempDir dir;
    std::ofstream(dir.path() / "prefs.json") << R"({"GDPRPolicy": 1, "cash": 7000})";
    AppOptions o = headless(dir);
    // The ring: one step back from the first vehicle is the last, the added one.
    o.screen = 4;
    // The step back has to come before the purchase, or the button would act on another vehicle.
    // The frame count has to leave room for both presses.
    o.presses = {{"PrevVehicle", 7.0}, {"BuyBtn", 7.5}};
    o.frames = 540;
    o.dump_scene = (dir.path() / "stand.json").string();
    testing::RunOutcome bought = run(o);
    ASSERT_EQ(bought.exit_code, 0) << bought.err;
    EXPECT_EQ(bought.summary["vehicle"], 5);
    // 7000 stored at the start less the price of 6000.
    EXPECT_EQ(bought.summary["cash"], 1000);
    auto prefs = stored(dir);
    EXPECT_EQ(prefs["vehicle5lock"], 1);
    const nlohmann::json stand = testing::read_scene(o.dump_scene);
    // For a path the dump lacks, object_at returns null and get<bool> throws, so a missing object
    // fails the test as well.
    EXPECT_TRUE(testing::object_at(stand, "Vehicles/scout_root")["active"].get<bool>());
    EXPECT_FALSE(testing::object_at(stand, "Vehicles/car_root")["active"].get<bool>());
    EXPECT_EQ(testing::object_at(stand, "Vehicles/scout_root/VehicleName")["text"], "Scout");
    const std::string figures = testing::object_at(stand, "VehicleFigures")["text"];
    EXPECT_TRUE(figures.ends_with("Owned")) << figures;
    EXPECT_TRUE(testing::object_at(stand, "Play")["active"].get<bool>());
    EXPECT_FALSE(testing::object_at(stand, "BuyBtn")["active"].get<bool>());

    // Fresh options drop the presses, the screen and the frame limit, while the same directory
    // keeps the purchase.
    AppOptions play = headless(dir);
    play.autoplay = AutoplayMode::kDrive;
    play.level = 1;
    play.vehicle = 5;
    play.dump_scene = (dir.path() / "level.json").string();
    testing::RunOutcome r = run(play);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary["result"], "win");
    EXPECT_EQ(r.summary["level"], 1);
    EXPECT_EQ(r.summary["vehicle"], 5);
    const nlohmann::json level = testing::read_scene(play.dump_scene);
    // In the level the vehicle is a root object, not a child of "Vehicles" as on the stand.
    EXPECT_TRUE(testing::object_at(level, "scout_root")["active"].get<bool>());
    EXPECT_EQ(testing::object_at(level, "ObjectiveDialogue/ObjectiveText")["text"],
              "Scout the road to the camp");
}

}  // namespace
}  // namespace convoy
