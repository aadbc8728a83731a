#include "layouts/content/content_loader.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/case_name.h"
#include "support/temp_dir.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json shipped(const fs::path& relative) {
    return json::parse(read_file(default_assets_dir() / relative));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line + "\n";
    }
    return out;
}

using testing::TempDir;

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ContentLoader, EveryShippedFileLoadsWithoutProblems) {
    const ContentLoad load = load_content(default_assets_dir());
    EXPECT_TRUE(load.ok()) << joined(load.problems);
    ASSERT_EQ(load.content.levels.size(), static_cast<std::size_t>(kLevelCount));
    for (int n = 0; n < kLevelCount; ++n) {
        EXPECT_EQ(load.content.levels[static_cast<std::size_t>(n)].level, n);
    }
    ASSERT_EQ(load.content.vehicles.size(), 5U);

    const ConfigLoad config = load_config(default_assets_dir() / "config" / "default.json");
    EXPECT_TRUE(config.ok()) << joined(config.problems);
}

// What the game's five vehicles are: each entry names its object, its model, its engine's
// voice and its objective text, which the stored progress and the levels rely on.
struct ShippedVehicle {
    const char* name;
    VehicleLook model;
    const char* engine_voice;
    const char* objective;
    glm::vec3 paint;
};

TEST(ContentLoader, ShippedVehiclesAreTheFiveInGameOrderWithVehicleZeroFree) {
    const ShippedVehicle expected[] = {
        {"truck_root",
         VehicleLook::kOilTanker,
         "tanker",
         "Take this oil tanker to other checkPost",
         {0.30F, 0.36F, 0.22F}},
        {"6x6_root",
         VehicleLook::kSixBySix,
         "6x6",
         "Drive 6x6 to drop military officer to threatend area",
         {0.25F, 0.33F, 0.20F}},
        {"Hmmr",
         VehicleLook::kHumvee,
         "humvee",
         "Drive Hammr Tanker to other checkPost for helping army men",
         {0.70F, 0.61F, 0.44F}},
        {"car_root", VehicleLook::kJeep, "jeep", "Drive this jeep to camp for survey", {0.33F, 0.36F, 0.20F}},
        {"newtruckTralier",
         VehicleLook::kCargoTruck,
         "truck",
         "Drive very carefully to transport army cargo",
         {0.19F, 0.27F, 0.17F}},
    };
    const ContentLoad load = load_content(default_assets_dir());
    ASSERT_TRUE(load.ok()) << joined(load.problems);
    const auto& vehicles = load.content.vehicles;
    ASSERT_EQ(vehicles.size(), std::size(expected));
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        EXPECT_EQ(vehicles[i].name, expected[i].name);
        EXPECT_EQ(vehicles[i].model, expected[i].model) << vehicles[i].name;
        EXPECT_EQ(vehicles[i].engine_voice, expected[i].engine_voice) << vehicles[i].name;
        EXPECT_EQ(vehicles[i].objective, expected[i].objective) << vehicles[i].name;
        EXPECT_EQ(vehicles[i].paint, expected[i].paint) << vehicles[i].name;
        EXPECT_EQ(vehicles[i].grip, 2.2F) << vehicles[i].name;
        if (i > 0) {
            EXPECT_GT(vehicles[i].price, vehicles[i - 1].price) << "vehicles are priced in selection order";
        }
        // Every vehicle must be able to reach the computer driver's course speed.
        EXPECT_GE(vehicles[i].top_speed, 15.0F) << vehicles[i].name;
        EXPECT_EQ(vehicles[i].trailer.has_value(), vehicles[i].name == "newtruckTralier") << vehicles[i].name;
    }
    EXPECT_EQ(vehicles[0].price, 0);
    EXPECT_EQ(vehicles[1].wheel_count, 6) << "the 6x6 has six wheels";
    for (std::size_t i : {0U, 2U, 3U, 4U}) {
        EXPECT_EQ(vehicles[i].wheel_count, 4) << vehicles[i].name;
    }
    const auto& trailer = *vehicles[4].trailer;
    // The hitch holds the trailer's own weight over a bump with room to spare, but a crash
    // (stopping the trailer from 15 m/s within half a second) tears it off.
    EXPECT_GT(trailer.break_force, trailer.mass * 9.81F * 2.0F);
    EXPECT_LT(trailer.break_force, trailer.mass * 15.0F / 0.5F);
}

TEST(ContentLoader, ShippedConfigurationUsesTestAdsAndHoldsNoSecrets) {
    const ConfigLoad load = load_config(default_assets_dir() / "config" / "default.json");
    ASSERT_TRUE(load.ok()) << joined(load.problems);
    const json& ads = load.config.ads_manager;
    EXPECT_EQ(ads.value("TestAdsEnable", false), true);
    EXPECT_EQ(ads.value("applovin_Key", std::string("missing")), "");
    EXPECT_EQ(ads.value("chartboost_App_Signature", std::string("missing")), "");
    // The probe never leaves the machine unless a deployment's configuration says so.
    EXPECT_EQ(load.config.probe_url.rfind("http://127.0.0.1", 0), 0U) << load.config.probe_url;
    EXPECT_DOUBLE_EQ(load.config.simulation.unity.fill, 0.85);
    EXPECT_DOUBLE_EQ(load.config.simulation.adcolony.load_seconds, 2.5);
}

// One fault in an otherwise good file gives exactly one line naming file, entry and field.
struct BrokenCase {
    const char* what;
    const char* pointer;  // JSON pointer of the value changed
    const char* value;    // new value as JSON text; null: the key is removed
    const char* expected;
};

json broken(json doc, const BrokenCase& c) {
    const json::json_pointer ptr(c.pointer);
    if (c.value == nullptr) {
        json& parent = doc[ptr.parent_pointer()];
        if (parent.is_array()) {
            parent.erase(std::stoul(ptr.back()));
        } else {
            parent.erase(ptr.back());
        }
    } else {
        doc[ptr] = json::parse(c.value);
    }
    return doc;
}

// Test names from the case descriptions ("missing field" -> missing_field).
std::string case_name(const ::testing::TestParamInfo<BrokenCase>& info) {
    return convoy::testing::case_name(info.param.what);
}

constexpr const char* kLevel = "assets/levels/level_03.json";

const BrokenCase kBrokenLevels[] = {
    {"missing field", "/checkpoints/2/size", nullptr,
     "assets/levels/level_03.json: checkpoints[2]: size: missing"},
    {"negative size", "/checkpoints/2/size", "[11, -4, 4]",
     "assets/levels/level_03.json: checkpoints[2]: size: must be three positive numbers"},
    {"size of two numbers", "/checkpoints/0/size", "[11, 4]",
     "assets/levels/level_03.json: checkpoints[0]: size: must be three positive numbers"},
    {"course without checkpoints", "/checkpoints", "[]",
     "assets/levels/level_03.json: top level: checkpoints: must hold 1 to 1000 entries"},
    {"waypoints missing", "/waypoints", nullptr,
     "assets/levels/level_03.json: top level: waypoints: missing"},
    {"one waypoint", "/waypoints", "[[0, 0, 0]]",
     "assets/levels/level_03.json: top level: waypoints: must hold 2 to 1000 entries"},
    {"waypoint not a point", "/waypoints/4", "\"north\"",
     "assets/levels/level_03.json: waypoints[4]: point: must be three numbers from -10000 to 10000"},
    {"unknown key in a nested entry", "/barriers/0/gate/colour", "\"red\"",
     "assets/levels/level_03.json: barriers[0].gate: colour: unknown key (expected position, size, "
     "rotation)"},
    {"unknown top-level key", "/weather", "\"rain\"",
     "assets/levels/level_03.json: top level: weather: unknown key (expected level, name, "
     "time_limit_seconds, "
     "start, intro_camera, checkpoints, waypoints, water, barriers, finish, hurdles, soldiers, ground, "
     "ramps, "
     "walls, world)"},
    {"level number as text", "/level", "\"3\"",
     "assets/levels/level_03.json: top level: level: must be a whole number from 0 to 9"},
    {"level number beyond the table", "/level", "10",
     "assets/levels/level_03.json: top level: level: must be a whole number from 0 to 9"},
    {"time limit not the timer's", "/time_limit_seconds", "300",
     "assets/levels/level_03.json: top level: time_limit_seconds: must be 232, the level timer's limit for "
     "level "
     "3"},
    {"no soldiers", "/soldiers/count", "0",
     "assets/levels/level_03.json: soldiers: count: must be a whole number from 1 to 50"},
    {"fractional soldiers", "/soldiers/count", "2.5",
     "assets/levels/level_03.json: soldiers: count: must be a whole number from 1 to 50"},
    {"start not an object", "/start", "5",
     "assets/levels/level_03.json: top level: start: must be an object"},
    {"checkpoint not an object", "/checkpoints/1", "[1, 2, 3]",
     "assets/levels/level_03.json: top level: checkpoints[1]: must be an object"},
    {"angle out of range", "/water/0/rotation", "[0, 720, 0]",
     "assets/levels/level_03.json: water[0]: rotation: must be three angles from -360 to 360 degrees"},
    {"position out of range", "/hurdles/1/position", "[0, 0, 1e6]",
     "assets/levels/level_03.json: hurdles[1]: position: must be three numbers from -10000 to 10000"},
    {"huge edge", "/ground/size", "[20000, 1, 800]",
     "assets/levels/level_03.json: ground: size: must be three positive numbers of at most 10000"},
    {"list that is not a list", "/walls", "{}",
     "assets/levels/level_03.json: top level: walls: must be a list"},
    {"barrier without gate", "/barriers/0/gate", nullptr,
     "assets/levels/level_03.json: barriers[0]: gate: missing"},
    {"empty name", "/name", "\"\"",
     "assets/levels/level_03.json: top level: name: must be a text of 1 to 200 characters"},
};

class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, GivesOneLineNamingFileEntryAndField) {
    const BrokenCase& c = GetParam();
    const std::string text = broken(shipped("levels/level_03.json"), c).dump();
    std::vector<std::string> problems;
    const auto level = parse_level(text, kLevel, problems);
    EXPECT_FALSE(level.has_value());
    ASSERT_EQ(problems.size(), 1U) << joined(problems);
    EXPECT_EQ(problems[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenLevel, ::testing::ValuesIn(kBrokenLevels), case_name);

// A sixth entry, the jeep's figures: `model` and `objective` are filled in by the cases.
std::string sixth_vehicle(const std::string& model_and_objective) {
    return R"({"name": "scout_root", "title": "Scout", "price": 6000, )" + model_and_objective +
           R"(, "paint": [0.6, 0.2, 0.2], "engine_voice": "jeep", "mass": 1800, "size": [1.8, 1.9, 4.0],
              "wheel_count": 4, "wheel_radius": 0.4, "top_speed": 30, "engine_force": 8000,
              "brake_force": 13000, "max_steering_angle": 38, "grip": 2.2})";
}
const std::string kSixthOfUnknownModel =
    sixth_vehicle(R"("model": "hovercraft", "objective": "Float to camp")");
const std::string kSixthWithoutObjective = sixth_vehicle(R"("model": "jeep")");

const BrokenCase kBrokenVehicles[] = {
    {"first vehicle priced", "/vehicles/0/price", "100",
     "assets/vehicles.json: vehicles[0]: price: must be 0: the first vehicle is free"},
    {"mass as text", "/vehicles/2/mass", "\"heavy\"",
     "assets/vehicles.json: vehicles[2]: mass: must be a number from 100 to 100000 kg"},
    {"cargo truck without trailer", "/vehicles/4/trailer", nullptr,
     "assets/vehicles.json: vehicles[4]: trailer: missing (the cargo truck pulls a trailer)"},
    {"odd wheel count", "/vehicles/1/wheel_count", "5",
     "assets/vehicles.json: vehicles[1]: wheel_count: must be an even number from 4 to 8"},
    {"negative break force", "/vehicles/4/trailer/break_force", "-1",
     "assets/vehicles.json: vehicles[4].trailer: break_force: must be a number from 1000 to 1e+08 N"},
    {"unknown key", "/vehicles/0/turbo", "true",
     "assets/vehicles.json: vehicles[0]: turbo: unknown key (expected name, title, price, model, paint, "
     "objective, engine_voice, mass, size, wheel_count, wheel_radius, top_speed, engine_force, brake_force, "
     "max_steering_angle, grip, trailer)"},
    {"flat vehicle", "/vehicles/3/size", "[1.8, 0.1, 4]",
     "assets/vehicles.json: vehicles[3]: size: must be three numbers from 0.5 to 30 m (width, height, "
     "length)"},
    {"unsigned overflow of a price", "/vehicles/2/price", "18446744073709551615",
     "assets/vehicles.json: vehicles[2]: price: must be a whole number from 0 to 10000000"},
    {"unknown model", "/vehicles/3/model", "\"hovercraft\"",
     "assets/vehicles.json: vehicles[3]: model: unknown model \"hovercraft\" (one of tanker, 6x6, humvee, "
     "jeep, cargo truck)"},
    {"model not a text", "/vehicles/0/model", "3",
     "assets/vehicles.json: vehicles[0]: model: must be one of tanker, 6x6, humvee, jeep, cargo truck"},
    {"unknown engine voice", "/vehicles/1/engine_voice", "\"diesel\"",
     "assets/vehicles.json: vehicles[1]: engine_voice: unknown engine voice \"diesel\" (one of tanker, 6x6, "
     "humvee, jeep, truck)"},
    {"paint out of range", "/vehicles/2/paint", "[1.2, 0, 0]",
     "assets/vehicles.json: vehicles[2]: paint: must be three numbers from 0 to 1 (red, green, blue)"},
    {"grip of zero", "/vehicles/3/grip", "0",
     "assets/vehicles.json: vehicles[3]: grip: must be a number from 0.1 to 10"},
    {"empty objective", "/vehicles/1/objective", "\"\"",
     "assets/vehicles.json: vehicles[1]: objective: must be a text of 1 to 200 characters"},
    {"missing model", "/vehicles/2/model", nullptr, "assets/vehicles.json: vehicles[2]: model: missing"},
    {"missing paint", "/vehicles/0/paint", nullptr, "assets/vehicles.json: vehicles[0]: paint: missing"},
    {"missing objective", "/vehicles/1/objective", nullptr,
     "assets/vehicles.json: vehicles[1]: objective: missing"},
    {"missing engine voice", "/vehicles/3/engine_voice", nullptr,
     "assets/vehicles.json: vehicles[3]: engine_voice: missing"},
    {"missing grip", "/vehicles/4/grip", nullptr, "assets/vehicles.json: vehicles[4]: grip: missing"},
    {"two vehicles of one name", "/vehicles/2/name", "\"truck_root\"",
     "assets/vehicles.json: vehicles[2]: name: \"truck_root\" is already the name of vehicles[0]"},
    {"no vehicles", "/vehicles", "[]",
     "assets/vehicles.json: top level: vehicles: must list 1 to 64 vehicles, not 0"},
    {"a sixth vehicle of an unknown model", "/vehicles/5", kSixthOfUnknownModel.c_str(),
     "assets/vehicles.json: vehicles[5]: model: unknown model \"hovercraft\" (one of tanker, 6x6, humvee, "
     "jeep, cargo truck)"},
    {"a sixth vehicle without objective", "/vehicles/5", kSixthWithoutObjective.c_str(),
     "assets/vehicles.json: vehicles[5]: objective: missing"},
};

class BrokenVehicles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenVehicles, GivesOneLineNamingFileEntryAndField) {
    const BrokenCase& c = GetParam();
    const std::string text = broken(shipped("vehicles.json"), c).dump();
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_vehicles(text, "assets/vehicles.json", problems).has_value());
    ASSERT_EQ(problems.size(), 1U) << joined(problems);
    EXPECT_EQ(problems[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenVehicles, ::testing::ValuesIn(kBrokenVehicles), case_name);

// A vehicle is its entry: the file may hold one vehicle or more than the game ships, each
// read whole, and a trailer only where an entry says so.
TEST(ContentLoader, AnyNumberOfVehiclesLoadEachFromItsEntry) {
    const json doc = shipped("vehicles.json");
    json one = doc;
    one["vehicles"] = json::array({doc["vehicles"][0]});
    json six = doc;
    six["vehicles"].push_back(
        json::parse(sixth_vehicle(R"("model": "jeep", "objective": "Scout the road")")));
    for (const auto& [file, count] : {std::pair{one, 1U}, std::pair{six, 6U}}) {
        std::vector<std::string> problems;
        const auto vehicles = parse_vehicles(file.dump(), "assets/vehicles.json", problems);
        ASSERT_TRUE(vehicles.has_value()) << joined(problems);
        ASSERT_EQ(vehicles->size(), count);
        EXPECT_EQ(vehicles->front().name, "truck_root");
    }
    std::vector<std::string> problems;
    const auto vehicles = parse_vehicles(six.dump(), "assets/vehicles.json", problems);
    ASSERT_TRUE(vehicles.has_value());
    const VehicleContent& scout = vehicles->back();
    EXPECT_EQ(scout.name, "scout_root");
    EXPECT_EQ(scout.title, "Scout");
    EXPECT_EQ(scout.price, 6000);
    EXPECT_EQ(scout.model, VehicleLook::kJeep);
    EXPECT_EQ(scout.paint, glm::vec3(0.6F, 0.2F, 0.2F));
    EXPECT_EQ(scout.objective, "Scout the road");
    EXPECT_EQ(scout.engine_voice, "jeep");
    EXPECT_FALSE(scout.trailer.has_value());
}

const BrokenCase kBrokenConfigs[] = {
    {"probe url not a string", "/probe_url", "5",
     "assets/config/default.json: top level: probe_url: must be an http:// or https:// address without "
     "spaces"},
    {"probe url to a file", "/probe_url", "\"file:///etc/passwd\"",
     "assets/config/default.json: top level: probe_url: must be an http:// or https:// address without "
     "spaces"},
    {"probe url with a space", "/probe_url", "\"http://127.0.0.1/a b\"",
     "assets/config/default.json: top level: probe_url: must be an http:// or https:// address without "
     "spaces"},
    {"fill above 1", "/simulation/unity/fill", "1.5",
     "assets/config/default.json: simulation.unity: fill: must be a number from 0 to 1"},
    {"negative load time", "/simulation/admob/load_seconds", "-1",
     "assets/config/default.json: simulation.admob: load_seconds: must be a number of seconds from 0 to "
     "86400"},
    {"unknown network", "/simulation/ironsource", "{}",
     "assets/config/default.json: simulation: ironsource: unknown network (expected admob, unity, applovin, "
     "chartboost, adcolony)"},
    {"unknown top-level key", "/sound", "true",
     "assets/config/default.json: top level: sound: unknown key (expected AdsManager, simulation, "
     "probe_url)"},
    {"ad settings not an object", "/AdsManager", "[]",
     "assets/config/default.json: top level: AdsManager: must be an object of the ad layer's settings"},
    {"simulation not an object", "/simulation", "0.5",
     "assets/config/default.json: top level: simulation: must be an object"},
};

class BrokenConfig : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenConfig, GivesOneLineNamingFileAndKey) {
    const BrokenCase& c = GetParam();
    const std::string text = broken(shipped("config/default.json"), c).dump();
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_config(text, "assets/config/default.json", problems).has_value());
    ASSERT_EQ(problems.size(), 1U) << joined(problems);
    EXPECT_EQ(problems[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenConfig, ::testing::ValuesIn(kBrokenConfigs), case_name);

TEST(ContentLoader, TextThatIsNotJsonNamesTheFileAndTheByte) {
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_level("{\"level\": 3,,", kLevel, problems).has_value());
    EXPECT_FALSE(parse_vehicles("", "assets/vehicles.json", problems).has_value());
    EXPECT_FALSE(parse_config("[1, 2", "assets/config/default.json", problems).has_value());
    ASSERT_EQ(problems.size(), 3U) << joined(problems);
    EXPECT_EQ(problems[0], "assets/levels/level_03.json: not valid JSON (syntax error at byte 13)");
    EXPECT_EQ(problems[1], "assets/vehicles.json: not valid JSON (syntax error at byte 1)");
    EXPECT_EQ(problems[2], "assets/config/default.json: not valid JSON (syntax error at byte 6)");
}

TEST(ContentLoader, DocumentsOfTheWrongShapeAreOneProblemEach) {
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_level("[]", kLevel, problems).has_value());
    EXPECT_FALSE(parse_vehicles("\"cars\"", "assets/vehicles.json", problems).has_value());
    EXPECT_FALSE(parse_config("null", "assets/config/default.json", problems).has_value());
    EXPECT_EQ(joined(problems),
              "assets/levels/level_03.json: top level: document: must be an object\n"
              "assets/vehicles.json: top level: document: must be an object\n"
              "assets/config/default.json: top level: document: must be an object\n");
}

TEST(ContentLoader, EveryProblemOfAFileIsReportedInOnePass) {
    json doc = shipped("levels/level_03.json");
    doc["checkpoints"][0]["size"] = {0, 4, 4};
    doc["checkpoints"][3].erase("position");
    doc["water"][1]["depth"] = 3;
    doc.erase("ground");
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_level(doc.dump(), kLevel, problems).has_value());
    EXPECT_EQ(
        joined(problems),
        "assets/levels/level_03.json: top level: ground: missing\n"
        "assets/levels/level_03.json: checkpoints[0]: size: must be three positive numbers\n"
        "assets/levels/level_03.json: checkpoints[3]: position: missing\n"
        "assets/levels/level_03.json: water[1]: depth: unknown key (expected position, size, rotation)\n");
}

TEST(ContentLoader, AdSettingsPassThroughForTheAdLayerToCheck) {
    json doc = shipped("config/default.json");
    doc["AdsManager"]["someFutureSetting"] = 7;
    std::vector<std::string> problems;
    const auto config = parse_config(doc.dump(), "assets/config/default.json", problems);
    ASSERT_TRUE(config.has_value()) << joined(problems);
    EXPECT_EQ(config->ads_manager.at("someFutureSetting"), 7);
    EXPECT_EQ(config->ads_manager.at("Unity_Video_PlacementId"), "video");
}

TEST(ContentLoader, AnEmptyConfigurationKeepsEveryDefault) {
    std::vector<std::string> problems;
    const auto config = parse_config("{}", "user.json", problems);
    ASSERT_TRUE(config.has_value()) << joined(problems);
    EXPECT_TRUE(config->ads_manager.is_object());
    EXPECT_TRUE(config->ads_manager.empty());
    EXPECT_TRUE(config->probe_url.empty());
    EXPECT_DOUBLE_EQ(config->simulation.admob.fill, NetworkSimulation{}.fill);
}

TEST(ContentLoader, ProblemsNeverQuoteTheConfigurationsValues) {
    json doc = shipped("config/default.json");
    doc["probe_url"] = "ftp://user:hunter2@example.invalid";
    doc["simulation"]["admob"]["fill"] = "hunter3";
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_config(doc.dump(), "c.json", problems).has_value());
    ASSERT_EQ(problems.size(), 2U) << joined(problems);
    EXPECT_EQ(joined(problems).find("hunter"), std::string::npos) << joined(problems);
}

TEST(ContentLoader, LoadingAFolderNamesEachBrokenFileByItsPath) {
    TempDir dir;
    fs::copy(default_assets_dir(), dir.path(), fs::copy_options::recursive);
    fs::remove(dir.path() / "levels" / "level_07.json");
    json five = shipped("levels/level_05.json");
    five["level"] = 6;
    five["time_limit_seconds"] = 348;
    write_file(dir.path() / "levels" / "level_05.json", five.dump());
    write_file(dir.path() / "vehicles.json", std::string(kMaxContentFileBytes + 1, ' '));

    const ContentLoad load = load_content(dir.path());
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.content.levels.empty()) << "no half-loaded content is handed out";
    const std::string p = dir.path().string();
    EXPECT_EQ(
        joined(load.problems),
        p + "/levels/level_05.json: top level: level: must be 5, the number in the file's name\n" + p +
            "/levels/level_07.json: cannot be read (no such file)\n" + p +
            "/vehicles.json: is 4194305 bytes, larger than the 4194304 bytes a content file may have\n");
}

TEST(ContentLoader, AMissingConfigurationFileIsNamed) {
    const ConfigLoad load = load_config("/nonexistent/convoy.json");
    ASSERT_EQ(load.problems.size(), 1U);
    EXPECT_EQ(load.problems[0], "/nonexistent/convoy.json: cannot be read (no such file)");
}

TEST(ContentLoader, ControlCharactersOfAnUnknownKeyStayOnOneLine) {
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_config("{\"a\\nb\": 1}", "c.json", problems).has_value());
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_EQ(problems[0],
              "c.json: top level: a?b: unknown key (expected AdsManager, simulation, probe_url)");
}

TEST(ContentLoader, DeeplyNestedDocumentsAreRefusedBeforeTheyAreWalked) {
    // The ad settings are handed on as a copy, which recurses once per level.
    const auto nested = [](int depth) {
        return "{\"AdsManager\": {\"x\": " + std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']') + "}}";
    };
    std::vector<std::string> problems;
    EXPECT_FALSE(parse_config(nested(200000), "c.json", problems).has_value());
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_EQ(problems[0], "c.json: nested deeper than 64 levels of lists and objects");

    problems.clear();
    EXPECT_TRUE(parse_config(nested(62), "c.json", problems).has_value()) << joined(problems);
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(
        parse_config("{\"AdsManager\": {\"x\": \"" + std::string(100, '[') + "\\\"\"}}", "c.json", problems)
            .has_value())
        << joined(problems);
}

TEST(ContentLoader, TimeLimitsFollowTheLevelTimerTable) {
    // (M + 1) x 58 s for the minutes values 2, 3, 4, 3, 5, 6, 5, 4, 5, 3.
    const int expected[kLevelCount] = {174, 232, 290, 232, 348, 406, 348, 290, 348, 232};
    const ContentLoad load = load_content(default_assets_dir());
    ASSERT_TRUE(load.ok()) << joined(load.problems);
    for (int n = 0; n < kLevelCount; ++n) {
        EXPECT_EQ(level_time_limit_seconds(n), expected[n]) << "level " << n;
        EXPECT_EQ(load.content.levels[static_cast<std::size_t>(n)].time_limit_seconds, expected[n])
            << "level " << n;
    }
    EXPECT_EQ(level_time_limit_seconds(-1), 0);
    EXPECT_EQ(level_time_limit_seconds(kLevelCount), 0);
}

}  // namespace
}  // namespace convoy
