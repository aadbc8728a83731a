// The three self-binding listeners on SDKs in realistic mode, whose callbacks come from
// worker threads through the main-thread queue, as a phone SDK's do.

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "ads/listeners/adcolony_callback_events.h"
#include "ads/listeners/applovin_custom_events.h"
#include "ads/listeners/chartboost_event.h"
#include "ads/mediation/ads_manager.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

// With only the AppLovin, AdColony and Chartboost SDKs set up here, consent starts the networks
// and the listeners' callbacks fill the flags and ad handles of AdsManager.
TEST(ListenersRealistic, StartUpChainsRunOnTheMainThreadAndFillTheAdLayer) {
    testing::TestEngine t;
    const SimOptions always{SimMode::kRealistic, NetworkSimulation{1.0, 0.2, 1.0}, 7};
    auto& applovin = t->services().set(std::make_unique<AppLovinSdk>(t.engine(), always));
    auto& adcolony = t->services().set(std::make_unique<AdColonySdk>(t.engine(), always));
    t->services().set(std::make_unique<ChartboostSdk>(t.engine(), always));
    // A stored answer of -1 stands for no answer yet, so the start-up waits for the
    // SetGDPRActivation call below.
    t.prefs().set_int("GDPRPolicy", -1);
    t->begin_build();
    t->create_object("ApplovinCustomEvents").add_component<ApplovinCustomEvents>();
    t->create_object("ChartboostEvent").add_component<ChartboostEvent>();
    t->create_object("AdcolonyCallbackEvents").add_component<AdcolonyCallbackEvents>();
    AdsManager& ads = t->create_object("Adsmanager").add_component<AdsManager>();
    // AdMob and Unity Ads are switched off, and the ids below are set, before end_build.
    ads.Enable_AdmobAdNetwork = ads.Enable_UnityAdNetwork = false;
    ads.applovin_Banner_Id = "max-banner";
    ads.applovin_mRecBanner_Id = "max-mrec";
    ads.applovin_Interstitial_Id = "max-inter";
    ads.applovin_RewardedVideo_Id = "max-rewarded";
    ads.Adcolony_Banner_ID = "zone-banner";
    ads.Adcolony_Interstitial_ID = "zone-inter";
    ads.Adcolony_RewardedVideo_ID = "zone-rewarded";
    t->end_build();

    // Handlers bound after the listeners' see each callback right after them, on the same
    // thread.
    const std::thread::id main = std::this_thread::get_id();
    // Counts callbacks that ran on another thread than the test's. A zero means something only
    // once callbacks have come in, so it is checked after the wait.
    int off_main = 0;
    Connection banner = applovin.callbacks().on_banner_loaded.bind([&](const std::string&, const MaxAdInfo&) {
        off_main += std::this_thread::get_id() == main ? 0 : 1;
    });
    Connection interstitial = adcolony.callbacks().on_request_interstitial.bind(
        [&](const AdColonyAd&) { off_main += std::this_thread::get_id() == main ? 0 : 1; });

    ads.SetGDPRActivation(true);
    // Frames are stepped until all five results are in, with 5.0 as the limit. ASSERT is needed
    // because the last check dereferences adcolony_Banner_adView, which a timed-out wait may have
    // left unset.
    ASSERT_TRUE(t.step_until(
        [&] {
            return ads.ApplovinBannerLoaded && ads.Applovin_mRecBannerLoaded && ads.AdcolonyBannerLoaded &&
                   ads.adcolony_Interstitial_Ad && ads.adcolony_RewardedVideo_Ad;
        },
        5.0));
    EXPECT_EQ(off_main, 0);
    EXPECT_TRUE(applovin.is_interstitial_ready("max-inter"));
    EXPECT_TRUE(applovin.is_rewarded_ad_ready("max-rewarded"));
    // The loaded AdColony banner gets two more frames, so that a view shown late by mistake would
    // be seen too.
    t.step_frames(2);
    EXPECT_FALSE(ads.adcolony_Banner_adView->visible) << "hidden until the banner logic shows it";
}

}  // namespace
}  // namespace convoy
