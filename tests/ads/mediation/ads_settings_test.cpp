/*
 * Checks how configuration values reach the fields of the ad layer. Each test gets a fresh engine
 * and component, so nothing set in one test carries into the next. load_settings takes a JSON
 * block keyed by field name, and load_probe_url takes a single value. Both return a list of error
 * lines: an empty list means the input was taken, and a refused value leaves its field as it was.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/mediation/ads_manager.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using json = nlohmann::json;

class AdsSettings : public ::testing::Test {
protected:
    testing::TestEngine t;
    // Must stay below t: members are initialised in declaration order, and this one is made from
    // the engine.
    AdsManager& ads = t->create_object("Adsmanager").add_component<AdsManager>();
};

TEST_F(AdsSettings, DefaultsAreThoseOfALayoutWithoutValues) {
    EXPECT_FLOAT_EQ(ads.sceneLoadDelayTime, 3.0F);
    EXPECT_FLOAT_EQ(ads.loadingAd_DelayTime, 1.0F);
    EXPECT_TRUE(ads.Enable_AdmobAdNetwork);
    EXPECT_TRUE(ads.EnableApplovin_mRectBanner);
    EXPECT_EQ(ads.Unity_Banner_PlacementId, "Banner");
    EXPECT_EQ(ads.Unity_Video_PlacementId, "video");
    EXPECT_EQ(ads.Unity_RewardVideo_PlacementId, "rewardedVideo");
    EXPECT_FALSE(ads.TestAdsEnable);
    EXPECT_FALSE(ads.debugLogEnable);
    EXPECT_EQ(ads.temp_SecondPriority, -1);
    EXPECT_TRUE(ads.applovin_Key.empty());  // no key is built in
}

TEST_F(AdsSettings, TheBlockSetsFieldsByTheirNames) {
    json block = {{"sceneLoadDelayTime", 1.5},
                  {"Enable_ChartboostAdNetwork", false},
                  {"AdmobBanner_Id", "unit-1"},
                  {"Admob_BannerPosition", "bottom-right"},
                  {"applovin_Key", std::string(86, 'a')},
                  {"TestAdsEnable", true}};
    EXPECT_TRUE(load_settings(ads, block).empty());
    EXPECT_FLOAT_EQ(ads.sceneLoadDelayTime, 1.5F);
    EXPECT_FALSE(ads.Enable_ChartboostAdNetwork);
    EXPECT_EQ(ads.AdmobBanner_Id, "unit-1");
    EXPECT_EQ(ads.Admob_BannerPosition, AdmobAdPosition::kBottomRight);
    EXPECT_EQ(ads.applovin_Key, std::string(86, 'a'));
    EXPECT_TRUE(ads.TestAdsEnable);
}

TEST_F(AdsSettings, EveryBadKeyIsNamedAndLeftUnapplied) {
    // This has 28 characters, so it is refused where the 86-character key of the test above is
    // accepted.
    const std::string secret = "not-86-characters-but-secret";
    json block = {{"debugLogenable", true},  // wrong case: unknown
                  {"Enable_UnityAdNetwork", "yes"},   {"sceneLoadDelayTime", -1},
                  {"unity_BannerPosition", "middle"}, {"applovin_Key", secret},
                  {"chartboost_App_Signature", 42}};
    std::vector<std::string> errors = load_settings(ads, block);
    ASSERT_EQ(errors.size(), 6U);
    // rfind with position 0 can match only at the start, and the colon stops a key from matching a
    // longer key that begins with it.
    auto mentions = [&](const std::string& key) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.rfind("AdsManager." + key + ":", 0) == 0; });
    };
    for (const char* key : {"debugLogenable", "Enable_UnityAdNetwork", "sceneLoadDelayTime",
                            "unity_BannerPosition", "applovin_Key", "chartboost_App_Signature"}) {
        EXPECT_TRUE(mentions(key)) << key;
    }
    for (const auto& e : errors) {
        EXPECT_EQ(e.find(secret), std::string::npos) << e;  // secrets never quoted
    }
    // True, 3.0 and empty are the defaults, so the refused values left no trace.
    EXPECT_TRUE(ads.Enable_UnityAdNetwork);
    EXPECT_FLOAT_EQ(ads.sceneLoadDelayTime, 3.0F);
    EXPECT_TRUE(ads.applovin_Key.empty());
    // A block that is not an object gives one error for the whole block.
    EXPECT_EQ(load_settings(ads, json::array()).size(), 1U);
}

TEST_F(AdsSettings, ProbeUrlMustBeAnHttpAddress) {
    EXPECT_TRUE(load_probe_url(ads, "https://example.org/ok").empty());
    EXPECT_EQ(ads.probe_url, "https://example.org/ok");
    EXPECT_EQ(load_probe_url(ads, "file:///etc/passwd").size(), 1U);
    // The wrong JSON type is reported like a wrong scheme, and the address accepted first stays in
    // place.
    EXPECT_EQ(load_probe_url(ads, 7).size(), 1U);
    EXPECT_EQ(ads.probe_url, "https://example.org/ok");
}

}  // namespace
}  // namespace convoy
