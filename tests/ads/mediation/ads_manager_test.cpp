/*
 * Pins down the life of the ad layer: one object per engine run, made on the first request, kept
 * across screen loads and gone when its engine goes. The instance and the reward event are static
 * while each TestEngine is a local, so state of one run could leak into the next; the new-run test
 * checks that it does not. The last test guards the numeric values of the enums.
 */
#include "ads/mediation/ads_manager.h"

#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace convoy {
namespace {

TEST(AdsManager, InstanceIsMadeFromTheTemplateOnceAndLogsEveryCall) {
    testing::TestEngine t;
    AdsManager* first = AdsManager::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(t->survives_loads(first->object()));
    EXPECT_EQ(AdsManager::instance(), first);
    EXPECT_EQ(t.log().lines(),
              (std::vector<std::string>{"instance not created********", "instance already exist********"}));
}

TEST(AdsManager, ASecondStartUpScreenLeavesExactlyOneAdLayer) {
    testing::TestEngine t;
    t.add_screen("start-up", [](Engine& e) { e.create_object("Adsmanager").add_component<AdsManager>(); });
    t.add_screen("menu", [](Engine& e) { e.create_object("menu"); });
    ASSERT_TRUE(t->load_screen_now(0));
    AdsManager* first = AdsManager::instance();
    ASSERT_TRUE(t->screens().load(1));
    t.step_frames(1);
    ASSERT_TRUE(t->screens().load(0));
    t.step_frames(2);
    EXPECT_EQ(t->find_components<AdsManager>().size(), 1U);
    EXPECT_EQ(AdsManager::instance(), first);
}

TEST(AdsManager, ANewEngineStartsANewRun) {
    AdsManager* old_instance = nullptr;
    Connection old_payout;  // held past its run: the new run must not call it
    {
        testing::TestEngine t;
        old_instance = AdsManager::instance();
        old_payout = AdsManager::RewardedVideoComplete.bind([] {});
    }
    EXPECT_EQ(AdsManager::instance(), nullptr);  // no run, no ad layer
    testing::TestEngine t;
    EXPECT_FALSE(AdsManager::RewardedVideoComplete.has_subscribers());
    AdsManager* fresh = AdsManager::instance();
    ASSERT_NE(fresh, nullptr);
    // The log proves that the object is new. Comparing pointers would not, since an allocator may
    // hand out the old address again.
    EXPECT_EQ(t.log().lines().front(), "instance not created********");
    (void)old_instance;
}

TEST(AdsManager, NetworkChoicesKeepTheirNumbers) {
    // The same network has different numbers in the three enums: 2 is Admob in Ads_Network but
    // applovin in mRec_Ads_Network, so a value must not be cast across.
    EXPECT_EQ(static_cast<int>(Ads_Network::Admob), 2);
    EXPECT_EQ(static_cast<int>(Ads_Network::applovin), 5);
    EXPECT_EQ(static_cast<int>(Banner_Ads_Networks::Admob), 1);
    EXPECT_EQ(static_cast<int>(Banner_Ads_Networks::applovin), 4);
    EXPECT_EQ(static_cast<int>(mRec_Ads_Network::Admob), 1);
    EXPECT_EQ(static_cast<int>(mRec_Ads_Network::applovin), 2);
}

}  // namespace
}  // namespace convoy
