/*
 * Checks how a JSON object becomes per-network simulation settings, and how bad input is turned
 * down. Good input gives a config in which missing keys keep their defaults, and AdPriceList then
 * looks prices up in it by network and format name. Bad input gives no config and an error text
 * that starts with the dotted path of the wrong key. The error cases are a table run through one
 * parameterized test.
 */
#include "platform/ad_sdks/simulation_config.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/case_name.h"

namespace convoy {
namespace {

TEST(SimulationConfig, ReadsEachNetworkAndKeepsDefaultsForMissingKeys) {
    std::string error;
    auto config = parse_simulation_config(
        nlohmann::json::parse(R"({"unity": {"fill": 0.25, "show_seconds": 3}, "adcolony": {}})"), error);
    // A failed parse gives an empty result, so the test must stop here before the config is
    // dereferenced.
    ASSERT_TRUE(config) << error;
    EXPECT_DOUBLE_EQ(config->unity.fill, 0.25);
    EXPECT_DOUBLE_EQ(config->unity.show_seconds, 3.0);
    // Compared with a default-constructed value rather than a number, so the default can change
    // without breaking this test.
    EXPECT_DOUBLE_EQ(config->unity.load_seconds, NetworkSimulation{}.load_seconds);
    EXPECT_DOUBLE_EQ(config->admob.fill, NetworkSimulation{}.fill);
}

TEST(SimulationConfig, EachNetworkExpiresItsAdsAfterItsOwnTimeUnlessConfigured) {
    std::string error;
    auto config =
        parse_simulation_config(nlohmann::json::parse(R"({"unity": {"expire_seconds": 30}})"), error);
    ASSERT_TRUE(config) << error;
    EXPECT_DOUBLE_EQ(config->unity.expire_seconds, 30.0);
    // These defaults differ by network, in hours 1, 4, 24 and 1. Chartboost's 86400 is also the
    // largest value the parser accepts for this key.
    EXPECT_DOUBLE_EQ(config->admob.expire_seconds, 3600.0);
    EXPECT_DOUBLE_EQ(config->applovin.expire_seconds, 14400.0);
    EXPECT_DOUBLE_EQ(config->chartboost.expire_seconds, 86400.0);
    EXPECT_DOUBLE_EQ(config->adcolony.expire_seconds, 3600.0);
}

TEST(SimulationConfig, PricesAreReadPerFormatAndAMissingOneKeepsItsDefault) {
    std::string error;
    auto config = parse_simulation_config(
        nlohmann::json::parse(R"({"unity": {"ecpm": {"interstitial": 20, "banner": 0}}})"), error);
    ASSERT_TRUE(config) << error;
    const AdPriceList prices(*config);
    EXPECT_DOUBLE_EQ(prices.ecpm("unity", "interstitial"), 20.0);
    // A price of 0 is a real setting and must not be taken for a missing one.
    EXPECT_DOUBLE_EQ(prices.ecpm("unity", "banner"), 0.0);
    EXPECT_DOUBLE_EQ(prices.ecpm("unity", "rewarded"), SimulationConfig{}.unity.ecpm.rewarded);
    EXPECT_DOUBLE_EQ(prices.ecpm("admob", "interstitial"), SimulationConfig{}.admob.ecpm.interstitial);
    // The lookup answers 0 for an unknown network or format, whereas the parser rejects the same
    // names with an error.
    EXPECT_DOUBLE_EQ(prices.ecpm("mopub", "banner"), 0.0);
    EXPECT_DOUBLE_EQ(prices.ecpm("admob", "video"), 0.0);
}

// The expected error also supplies the name of the test case, and GoogleTest wants those names
// unique within a suite.
struct BadCase {
    const char* json;
    const char* error;
};

class SimulationConfigErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimulationConfigErrors, NameTheKeyThatIsWrong) {
    std::string error;
    // The text must be well-formed JSON, since parse throws on broken syntax before the config
    // parser is reached.
    EXPECT_FALSE(parse_simulation_config(nlohmann::json::parse(GetParam().json), error));
    EXPECT_EQ(error, GetParam().error);
}

// The limits differ by key: expire_seconds starts at 1 and so refuses 0, while load_seconds starts
// at 0. A fill of the wrong type and a fill out of range get different messages, but a price gets
// the same one for both, and the string "1" is not converted to a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulationConfigErrors,
    ::testing::Values(
        BadCase{R"({"mopub": {}})",
                "simulation.mopub: unknown network (expected admob, unity, applovin, chartboost, adcolony)"},
        BadCase{R"({"admob": {"fil": 1}})",
                "simulation.admob.fil: unknown key (expected fill, load_seconds, show_seconds, "
                "expire_seconds, ecpm)"},
        BadCase{R"({"admob": {"expire_seconds": 0}})",
                "simulation.admob.expire_seconds: must be a number of seconds from 1 to 86400"},
        BadCase{R"({"unity": {"fill": "high"}})", "simulation.unity.fill: must be a number"},
        BadCase{R"({"unity": {"fill": 1.5}})", "simulation.unity.fill: must be a number from 0 to 1"},
        BadCase{R"({"applovin": {"load_seconds": -1}})",
                "simulation.applovin.load_seconds: must be a number of seconds from 0 to 86400"},
        BadCase{R"({"chartboost": 3})", "simulation.chartboost: must be an object"},
        BadCase{R"({"admob": {"ecpm": {"video": 1}}})",
                "simulation.admob.ecpm.video: unknown format (expected banner, mrec, interstitial, rewarded, "
                "native)"},
        BadCase{
            R"({"admob": {"ecpm": {"banner": -1}}})",
            "simulation.admob.ecpm.banner: must be a price from 0 to 1000 (US dollars per thousand shows)"},
        BadCase{R"({"adcolony": {"ecpm": {"banner": "1"}}})",
                "simulation.adcolony.ecpm.banner: must be a price from 0 to 1000 (US dollars per thousand "
                "shows)"},
        BadCase{R"({"admob": {"ecpm": 5}})", "simulation.admob.ecpm: must be an object"},
        BadCase{R"([1])", "simulation: must be an object"}),
    [](const auto& info) { return convoy::testing::case_name(info.param.error); });

}  // namespace
}  // namespace convoy
