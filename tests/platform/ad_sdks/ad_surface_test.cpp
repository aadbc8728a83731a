/*
 * Shows a simulated full-screen ad through each of five ad SDKs and checks what follows when the
 * viewer closes it early. Each show function registers its SDK with the engine's services and
 * chains the SDK's callbacks, so that starting leads to loading and loading to showing, while the
 * ad's events go to a journal. The test steps time until visible_overlays() reports the ad, closes
 * it with close_overlay() and compares the whole journal. Bound handlers work only while the
 * object returned by the show function is held. Separate tests cover the reward texts and a stale
 * copy of an ended show.
 */
#include "platform/ad_sdks/ad_surface.h"

#include <memory>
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
using Journal = std::vector<std::string>;

// Registers one network's SDK with `options`, starts it and shows one full-screen ad as soon
// as it loads; the ad's callbacks go to `journal`. Returns what must stay alive meanwhile.
// What a show function leaves running: its ad object and its handlers, bound while kept.
struct Kept {
    std::shared_ptr<void> ad;
    // Declared after `ad` and so destroyed before it: the handlers are unbound while the ad they
    // belong to still exists.
    std::vector<Connection> bound;
};

using ShowOne = std::shared_ptr<void> (*)(TestEngine& t, const SimOptions& options, bool rewarded,
                                          Journal& journal);

std::shared_ptr<void> show_admob(TestEngine& t, const SimOptions& options, bool rewarded, Journal& journal) {
    auto& sdk = t->services().set(std::make_unique<AdmobSdk>(t.engine(), options));
    std::shared_ptr<AdmobAd> ad;
    auto kept = std::make_shared<Kept>();
    auto& bound = kept->bound;
    if (rewarded) {
        auto r = sdk.create_rewarded_ad("unit-r");
        // The handler holds a plain pointer because it is stored in the ad itself: a shared one
        // would be a cycle that keeps the ad alive for good. `kept` owns the ad for as long as the
        // handler is bound.
        bound.push_back(r->on_loaded.bind([raw = r.get()] { raw->show(); }));
        bound.push_back(
            r->on_user_earned_reward.bind([&journal](const AdmobReward&) { journal.push_back("reward"); }));
        // Called after on_loaded is bound, so the event that triggers the show is not missed.
        r->load({});
        ad = r;
    } else {
        auto i = sdk.create_interstitial("unit-i");
        bound.push_back(i->on_loaded.bind([raw = i.get()] { raw->show(); }));
        i->load({});
        ad = i;
    }
    // These two events belong to the common AdmobAd, so one pair serves both kinds. No frame is
    // stepped between load() and this point.
    bound.push_back(ad->on_opening.bind([&journal] { journal.push_back("opening"); }));
    bound.push_back(ad->on_closed.bind([&journal] { journal.push_back("closed"); }));
    kept->ad = ad;
    return kept;
}

std::shared_ptr<void> show_unity(TestEngine& t, const SimOptions& options, bool /*rewarded*/,
                                 Journal& journal) {
    auto& sdk = t->services().set(std::make_unique<UnityAdsSdk>(t.engine(), options));
    // The receiver's callbacks go by position: the second hears the start and the fourth the
    // completion. The empty ones leave their events unheard.
    const UnityAdsShowReceiver shown{{},
                                     [&journal](const std::string&) { journal.push_back("start"); },
                                     {},
                                     [&journal](const std::string&, UnityAdsShowCompletionState state) {
                                         journal.push_back(std::string("complete:") + to_string(state));
                                     }};
    // Each stage starts the next: the initialisation receiver loads and the load receiver shows.
    // `shown` is captured by value because this function has returned by the time it is used,
    // while `sdk` refers to the object the services own.
    sdk.initialize(
        "game", false, true,
        {[&sdk, shown] {
             sdk.load("rewardedVideo", {[&sdk, shown](const std::string& p) { sdk.show(p, shown); }, {}});
         },
         {}});
    // The callbacks travel with the calls as receivers, so there is no Connection to keep.
    return nullptr;
}

std::shared_ptr<void> show_applovin(TestEngine& t, const SimOptions& options, bool rewarded,
                                    Journal& journal) {
    auto& sdk = t->services().set(std::make_unique<AppLovinSdk>(t.engine(), options));
    MaxCallbacks& on = sdk.callbacks();
    auto kept = std::make_shared<Kept>();
    auto& bound = kept->bound;
    bound.push_back(on.on_sdk_initialized.bind([&sdk, rewarded](const MaxSdkConfiguration&) {
        // `rewarded` is captured by value, as the callback can run after this function has
        // returned. It decides only what is loaded; the handlers of both kinds are bound below.
        rewarded ? sdk.load_rewarded_ad("unit-r") : sdk.load_interstitial("unit-i");
    }));
    bound.push_back(on.on_interstitial_loaded.bind(
        [&sdk](const std::string& id, const MaxAdInfo&) { sdk.show_interstitial(id); }));
    bound.push_back(on.on_rewarded_loaded.bind(
        [&sdk](const std::string& id, const MaxAdInfo&) { sdk.show_rewarded_ad(id); }));
    // Makes a handler that owns its copy of `what`. The pointers come from string literals, which
    // last as long as the program.
    auto note = [&journal](const char* what) {
        return [&journal, what](const std::string&, const MaxAdInfo&) { journal.push_back(what); };
    };
    bound.push_back(on.on_interstitial_displayed.bind(note("displayed")));
    bound.push_back(on.on_interstitial_hidden.bind(note("hidden")));
    bound.push_back(on.on_rewarded_displayed.bind(note("displayed")));
    bound.push_back(on.on_rewarded_hidden.bind(note("hidden")));
    // Bound so that a reward paid by mistake would show in the journal; no expected journal
    // contains one.
    bound.push_back(on.on_rewarded_received_reward.bind(
        [&journal](const std::string&, const MaxReward&, const MaxAdInfo&) { journal.push_back("reward"); }));
    // Comes after all the bindings, since initialize() sets off the whole chain.
    sdk.set_sdk_key("key");
    sdk.initialize();
    return kept;
}

std::shared_ptr<void> show_chartboost(TestEngine& t, const SimOptions& options, bool /*rewarded*/,
                                      Journal& journal) {
    auto& sdk = t->services().set(std::make_unique<ChartboostSdk>(t.engine(), options));
    ChartboostDelegates& on = sdk.delegates();
    auto kept = std::make_shared<Kept>();
    auto& bound = kept->bound;
    // The result flag is ignored: caching is asked for whenever the callback comes, and an ad that
    // is not shown fails the test's wait.
    bound.push_back(
        on.did_initialize.bind([&sdk](bool) { sdk.cache_interstitial(kChartboostDefaultLocation); }));
    bound.push_back(on.did_cache_interstitial.bind(
        [&sdk](const std::string& location) { sdk.show_interstitial(location); }));
    bound.push_back(
        on.did_display_interstitial.bind([&journal](const std::string&) { journal.push_back("display"); }));
    // Dismissing and closing are separate events here, and the expected journal fixes their order:
    // dismiss, then close.
    bound.push_back(
        on.did_dismiss_interstitial.bind([&journal](const std::string&) { journal.push_back("dismiss"); }));
    bound.push_back(
        on.did_close_interstitial.bind([&journal](const std::string&) { journal.push_back("close"); }));
    sdk.create("app", "signature");
    return kept;
}

std::shared_ptr<void> show_adcolony(TestEngine& t, const SimOptions& options, bool rewarded,
                                    Journal& journal) {
    auto& sdk = t->services().set(std::make_unique<AdColonySdk>(t.engine(), options));
    const std::string zone = rewarded ? "zone-r" : "zone-i";
    // Whether the ad pays depends on its zone, so the zone is marked before configure() starts the
    // chain.
    sdk.set_zone_rewarded(zone, rewarded);
    AdColonyCallbacks& on = sdk.callbacks();
    auto kept = std::make_shared<Kept>();
    auto& bound = kept->bound;
    // `zone` is copied into the handler, because the local string is gone once this function
    // returns.
    bound.push_back(on.on_configuration_completed.bind(
        [&sdk, zone](const std::vector<AdColonyZone>&) { sdk.request_interstitial(zone); }));
    // The show takes the ad object that the request hands over, not the zone's name.
    bound.push_back(on.on_request_interstitial.bind([&sdk](const AdColonyAd& ad) { sdk.show(ad); }));
    bound.push_back(on.on_opened.bind([&journal](const AdColonyAd&) { journal.push_back("opened"); }));
    bound.push_back(on.on_closed.bind([&journal](const AdColonyAd&) { journal.push_back("closed"); }));
    bound.push_back(on.on_reward_granted.bind(
        [&journal](const std::string&, bool, const std::string&, int) { journal.push_back("reward"); }));
    sdk.configure("app", AdColonyAppOptions{}, {zone});
    return kept;
}

struct UserCloseCase {
    // Becomes part of the test's name, so it must be unique and, by gtest's rules, made of letters
    // and digits.
    const char* name;
    ShowOne show;
    bool rewarded;
    const char* network;
    const char* format;
    const char* reward;  // what the card says the ad pays
    // Everything the ad's callbacks give from its show to the end of the test, when the
    // viewer closes it after a second of its three.
    Journal journal;
};

class UserClose : public ::testing::TestWithParam<UserCloseCase> {};
std::vector<Connection> bound;  // the fixture's handlers, unbound with it

TEST_P(UserClose, ClosesOnceAtTheNextDrainAndNeitherTheRewardNorTheOwnEndFollow) {
    const UserCloseCase& c = GetParam();
    Journal journal;
    TestEngine t;
    const SimOptions options{SimMode::kRealistic, NetworkSimulation{1.0, 0.2, 3.0}, 7};
    // Declared after the journal and the engine and so destroyed first: the handlers are unbound
    // before the SDK goes, and the journal they write to outlives both.
    const auto keep = c.show(t, options, c.rewarded, journal);
    ASSERT_TRUE(t.step_until([&] { return !visible_overlays(t->services()).empty(); }, 2.0));
    // A copy, so that it can be handed in again after the ad has gone.
    const AdOverlay overlay = visible_overlays(t->services()).at(0);
    EXPECT_EQ(overlay.network, c.network);
    EXPECT_EQ(overlay.format, c.format);
    EXPECT_EQ(overlay.reward, c.reward);
    t.step_seconds(1.0);

    AdOverlay unknown = overlay;
    // Only the key differs from the ad on screen, so the refusal below rests on the key alone.
    unknown.key = "no-such-ad";
    EXPECT_FALSE(close_overlay(t->services(), unknown));
    ASSERT_EQ(visible_overlays(t->services()).size(), 1U) << "an unknown ad closes nothing";
    // Taken just before closing, with no frame stepped until after the comparison, so a callback
    // run inside close_overlay() would be noticed.
    const std::size_t before = journal.size();
    ASSERT_TRUE(close_overlay(t->services(), overlay));
    EXPECT_TRUE(visible_overlays(t->services()).empty()) << "the ad leaves the screen at once";
    EXPECT_EQ(journal.size(), before) << "its callbacks wait for the next drain";
    EXPECT_FALSE(close_overlay(t->services(), overlay)) << "a closed ad closes once";
    t.step_frames(1);
    // The same refusal once more, now that the callbacks have run: the drain must not make the ad
    // closable again.
    EXPECT_FALSE(close_overlay(t->services(), overlay));
    // With the second already shown this makes 5 seconds against the ad's 3, so an end still
    // pending would add a second close or a reward to the journal.
    t.step_seconds(4.0);  // past the ad's own end
    EXPECT_EQ(journal, c.journal);
    EXPECT_TRUE(visible_overlays(t->services()).empty());
}

// The rewarded rows of AdMob, AppLovin and AdColony expect the reward's text on the card but no
// reward in the journal, as the ad was closed early. Unity reports the same through its completion
// state, SKIPPED.
INSTANTIATE_TEST_SUITE_P(
    EveryNetwork, UserClose,
    ::testing::Values(
        UserCloseCase{
            "AdmobInterstitial", show_admob, false, "admob", "interstitial", "", {"opening", "closed"}},
        UserCloseCase{
            "AdmobRewarded", show_admob, true, "admob", "rewarded", "1 coins", {"opening", "closed"}},
        UserCloseCase{"UnityVideo", show_unity, true, "unity", "video", "", {"start", "complete:SKIPPED"}},
        UserCloseCase{"ApplovinInterstitial",
                      show_applovin,
                      false,
                      "applovin",
                      "interstitial",
                      "",
                      {"displayed", "hidden"}},
        UserCloseCase{"ApplovinRewarded",
                      show_applovin,
                      true,
                      "applovin",
                      "rewarded",
                      "1 coins",
                      {"displayed", "hidden"}},
        UserCloseCase{"ChartboostInterstitial",
                      show_chartboost,
                      false,
                      "chartboost",
                      "interstitial",
                      "",
                      {"display", "dismiss", "close"}},
        UserCloseCase{"AdcolonyInterstitial",
                      show_adcolony,
                      false,
                      "adcolony",
                      "interstitial",
                      "",
                      {"opened", "closed"}},
        UserCloseCase{"AdcolonyRewarded",
                      show_adcolony,
                      true,
                      "adcolony",
                      "rewarded",
                      "1 coins",
                      {"opened", "closed"}}),
    [](const ::testing::TestParamInfo<UserCloseCase>& info) { return std::string(info.param.name); });

// At most two decimals are kept and trailing zeros go: 0.126 becomes 0.13 and 1.0 becomes 1. The
// unit is used as given, with no singular form, and a negative amount keeps its sign.
TEST(AdSurface, RewardsAreNamedWithoutNeedlessDecimals) {
    EXPECT_EQ(describe_reward(1.0, "coins"), "1 coins");
    EXPECT_EQ(describe_reward(2.5, "gems"), "2.5 gems");
    EXPECT_EQ(describe_reward(0.126, "gems"), "0.13 gems");
    EXPECT_EQ(describe_reward(-3.0, "coins"), "-3 coins");
}

// Here the test ends each stage by hand, with complete_start(), fill(), start_show() and
// complete_show(), and steps a frame after each so that its callbacks are delivered before the
// next call.
TEST(UserClose, ACopyOfAnEndedShowDoesNotCloseTheNextShowOfItsPlacement) {
    TestEngine t;
    auto& sdk = t->services().set(std::make_unique<UnityAdsSdk>(t.engine(), SimOptions{}));
    Journal journal;
    const UnityAdsShowReceiver receiver{{}, {}, {}, [&](const std::string&, UnityAdsShowCompletionState s) {
                                            journal.push_back(to_string(s));
                                        }};
    sdk.initialize("game", false, true, {});
    ASSERT_TRUE(sdk.complete_start());
    t.step_frames(1);
    auto show_once = [&] {
        sdk.load("video", {});
        EXPECT_TRUE(sdk.fill("video"));
        t.step_frames(1);
        sdk.show("video", receiver);
        EXPECT_TRUE(sdk.start_show("video"));
        t.step_frames(1);
        return visible_overlays(t->services()).at(0);
    };
    const AdOverlay first = show_once();
    ASSERT_TRUE(sdk.complete_show("video"));
    t.step_frames(1);
    const AdOverlay second = show_once();
    // Both shows have the same key, so the key alone cannot tell them apart; close_overlay() has
    // to go by more than that to refuse `first`.
    ASSERT_EQ(second.key, first.key);

    EXPECT_FALSE(close_overlay(t->services(), first));
    EXPECT_EQ(visible_overlays(t->services()).size(), 1U);
    EXPECT_TRUE(close_overlay(t->services(), second)) << "the viewer closes ads in scripted runs too";
    t.step_frames(1);
    // One entry for each show: the first ran to its end and the second was closed by the viewer.
    // The refused close added nothing.
    EXPECT_EQ(journal, (Journal{"COMPLETED", "SKIPPED"}));
    EXPECT_FALSE(close_overlay(t->services(), AdOverlay{"admob", "interstitial", 1.0, "admob-1", 1, ""}))
        << "no AdMob SDK registered";
    // A network name that matches no SDK is refused as well, whatever key comes with it.
    EXPECT_FALSE(close_overlay(t->services(), AdOverlay{"othernet", "interstitial", 1.0, "video", 2, ""}));
}

}  // namespace
}  // namespace convoy
