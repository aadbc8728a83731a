// Realistic mode: every SDK runs its worker thread, or (the web build's way) has its timeline
// drained by its pump on the main thread. This suite also runs under ThreadSanitizer (the
// tsan preset).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Runs all five networks for `seconds` of real time and returns "<frame> <event>" lines.
std::vector<std::string> run_all(std::uint64_t seed, double seconds,
                                 SimDelivery delivery = SimDelivery::kWorkerThread) {
    TestEngine t(1.0 / 60.0, seed);
    // A plain vector without a lock, so callbacks must arrive on the thread that steps the engine,
    // also when an SDK runs a worker.
    std::vector<std::string> journal;
    std::vector<Connection> bound;  // the handlers of this run, unbound at its end
    // Each line carries the frame in which the callback ran, so comparing two journals compares
    // timing as well as order.
    auto note = [&](const std::string& what) {
        journal.push_back(std::to_string(t->time().frame()) + " " + what);
    };
    // The salt gives each network its own random sequence: seed 42 yields 42 * 31 + 1 = 1303 up to
    // 1307, and seed 7 yields 218 up to 222. Salts below 31 keep the ranges of different seeds
    // apart.
    auto realistic = [&](std::uint64_t salt) {
        return SimOptions{SimMode::kRealistic, NetworkSimulation{0.6, 0.4, 1.5}, seed * 31 + salt, delivery};
    };
    auto& admob = t->services().set(std::make_unique<AdmobSdk>(t.engine(), realistic(1)));
    auto& unity = t->services().set(std::make_unique<UnityAdsSdk>(t.engine(), realistic(2)));
    auto& applovin = t->services().set(std::make_unique<AppLovinSdk>(t.engine(), realistic(3)));
    auto& chartboost = t->services().set(std::make_unique<ChartboostSdk>(t.engine(), realistic(4)));
    auto& adcolony = t->services().set(std::make_unique<AdColonySdk>(t.engine(), realistic(5)));

    // Kept outside the start callback because the handlers bound there capture it by reference and
    // use it long after that callback has returned.
    std::shared_ptr<AdmobInterstitial> interstitial;
    admob.initialize([&](const AdmobInitStatus& s) {
        note("admob start " + s.text);
        interstitial = admob.create_interstitial("i");
        bound.push_back(interstitial->on_loaded.bind([&] {
            note("admob loaded");
            interstitial->show();
        }));
        // A failed load and a closed ad both load again at once, so AdMob keeps producing events
        // until the run ends.
        bound.push_back(interstitial->on_failed_to_load.bind([&](const std::string&) {
            note("admob failed");
            interstitial->load({});
        }));
        bound.push_back(interstitial->on_closed.bind([&] {
            note("admob closed");
            interstitial->load({});
        }));
        interstitial->load({});
    });
    // Unity's steps are nested receivers: start leads to load, load to show, show to completion.
    // Nothing retries, so this network contributes one attempt, and a failed load ends its chain.
    unity.initialize(
        "g", false, true,
        {[&] {
             note("unity start");
             unity.load(
                 "video",
                 {[&](const std::string& p) {
                      note("unity loaded");
                      // The empty slots are the failure, start and click callbacks; only
                      // completion is noted.
                      unity.show(p, {{}, {}, {}, [&](const std::string&, UnityAdsShowCompletionState) {
                                         note("unity complete");
                                     }});
                  },
                  [&](const std::string&, UnityAdsLoadError, const std::string&) { note("unity failed"); }});
         },
         {}});
    // AppLovin's handlers are bound before initialize is called, so its first callback cannot be
    // missed. The load is asked for only once the SDK reports that it has started.
    bound.push_back(applovin.callbacks().on_sdk_initialized.bind([&](const MaxSdkConfiguration&) {
        note("applovin start");
        applovin.load_rewarded_ad("r");
    }));
    bound.push_back(
        applovin.callbacks().on_rewarded_loaded.bind([&](const std::string& id, const MaxAdInfo&) {
            note("applovin loaded");
            applovin.show_rewarded_ad(id);
        }));
    bound.push_back(
        applovin.callbacks().on_rewarded_load_failed.bind([&](const std::string& id, const MaxErrorInfo&) {
            note("applovin failed");
            // Only a failure loads again; after a reward nothing more is requested, so this chain
            // ends with the first ad that is shown.
            applovin.load_rewarded_ad(id);
        }));
    bound.push_back(applovin.callbacks().on_rewarded_received_reward.bind(
        [&](const std::string&, const MaxReward&, const MaxAdInfo&) { note("applovin reward"); }));
    applovin.initialize();
    bound.push_back(chartboost.delegates().did_initialize.bind([&](bool) {
        note("chartboost start");
        // With automatic caching on, the SDK asks for the next ad itself, so the cached handler
        // shows one ad after another without a further cache call here.
        chartboost.set_auto_cache_ads(true);
        chartboost.cache_interstitial(kChartboostDefaultLocation);
    }));
    bound.push_back(chartboost.delegates().did_cache_interstitial.bind([&](const std::string& l) {
        note("chartboost cached");
        chartboost.show_interstitial(l);
    }));
    bound.push_back(chartboost.delegates().did_close_interstitial.bind(
        [&](const std::string&) { note("chartboost closed"); }));
    chartboost.create("app", "sig");
    adcolony.set_zone_rewarded("zr", true);
    bound.push_back(
        adcolony.callbacks().on_configuration_completed.bind([&](const std::vector<AdColonyZone>&) {
            note("adcolony configured");
            adcolony.request_interstitial("zr", AdColonyAdOptions{});
        }));
    bound.push_back(adcolony.callbacks().on_request_interstitial.bind([&](const AdColonyAd& ad) {
        note("adcolony filled");
        adcolony.show(ad);
    }));
    bound.push_back(
        adcolony.callbacks().on_request_interstitial_failed_with_zone.bind([&](const std::string& z) {
            note("adcolony failed");
            // The failure callback passes the zone along, which lets the retry ask for the same
            // zone again.
            adcolony.request_interstitial(z, AdColonyAdOptions{});
        }));
    bound.push_back(adcolony.callbacks().on_reward_granted.bind(
        [&](const std::string&, bool, const std::string&, int) { note("adcolony reward"); }));
    adcolony.configure("app", {}, {"zr"});

    // Everything above only starts the networks; the frames stepped here let their callbacks
    // arrive and set off the next requests.
    t.step_seconds(seconds);
    return journal;
}

TEST(ThreadedSdk, SameSeedGivesTheSameCallbacksAtTheSameFrames) {
    // Each run builds its own engine and SDKs, so nothing carries over from the first to the
    // second except the seed.
    const auto first = run_all(42, 6.0);
    const auto second = run_all(42, 6.0);
    EXPECT_EQ(first, second);
    // Two empty journals would also be equal, so the run must have produced a fair number of
    // events.
    EXPECT_GT(first.size(), 10u);
    for (const char* expected :
         {"admob start Ready", "unity start", "applovin start", "chartboost start", "adcolony configured"}) {
        bool seen = false;
        for (const auto& line : first) {
            // A search within the line is needed because each line begins with its frame number.
            seen = seen || line.find(expected) != std::string::npos;
        }
        EXPECT_TRUE(seen) << expected;
    }
}

TEST(ThreadedSdk, MainLoopDeliveryGivesTheWorkersCallbacksAtTheSameFrames) {
    // Two seeds give two different timelines, so the delivery modes are not compared on one lucky
    // sequence alone.
    for (std::uint64_t seed : {42U, 7U}) {
        const auto threaded = run_all(seed, 8.0, SimDelivery::kWorkerThread);
        const auto main_loop = run_all(seed, 8.0, SimDelivery::kMainLoop);
        EXPECT_GT(threaded.size(), 10u) << "seed " << seed;
        EXPECT_EQ(threaded, main_loop) << "seed " << seed;
    }
}

TEST(ThreadedSdk, SdkDestroyedWithCallbacksInFlightDeliversNothing) {
    for (SimDelivery delivery : {SimDelivery::kWorkerThread, SimDelivery::kMainLoop}) {
        TestEngine t;
        int calls = 0;
        // `calls` and `bound` both live outside the inner block, so a callback that came too late
        // would still have a valid counter to raise and would show up in the check.
        std::vector<Connection> bound;  // outlives the SDK: unbinding then does nothing
        {
            auto sdk = std::make_unique<AppLovinSdk>(
                t.engine(), SimOptions{SimMode::kRealistic, NetworkSimulation{1.0, 0.0, 1.0}, 1, delivery});
            bound.push_back(
                sdk->callbacks().on_sdk_initialized.bind([&](const MaxSdkConfiguration&) { ++calls; }));
            sdk->initialize();
            t.step_frames(1);  // the callback has been posted; the SDK goes before the drain
        }
        // These frames give the engine the chance to run what was posted; the count stays 0 only
        // if the SDK's callbacks were dropped along with it.
        t.step_frames(3);
        EXPECT_EQ(calls, 0) << (delivery == SimDelivery::kWorkerThread ? "worker thread" : "main loop");
    }
}

}  // namespace
}  // namespace convoy
