/*
 * Drives the ad layer against simulated SDKs and checks what happens when ads fail, expire, are
 * used up or lose their network switch. A test asks the layer for an ad, tells the SDK object to
 * fill, fail or expire it, then steps frames so that the result reaches the layer. Outcomes are
 * read from the SDKs' call lists and tallies, the log and the journal, mostly as a difference to a
 * count taken just before the step under test, because start-up and earlier steps have left
 * entries of their own.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"
#include "ads/listeners/adcolony_callback_events.h"
#include "platform/ad_sdks/ad_journal.h"

namespace convoy {
namespace {

using testing::AdsFixture;
using testing::count;

// AdColony interstitials and rewarded ads go out under the same call name, so only the zone
// argument tells them apart.
std::size_t zone_requests(const AdColonySdk& sdk, const std::string& zone) {
    std::size_t n = 0;
    for (const auto& c : calls_named(sdk.calls(), "interstitial.request")) {
        n += c.arg("zone") == zone ? 1 : 0;
    }
    return n;
}

// A key that was never counted reads as 0, so a test can expect zero refusals without the key
// being there. find() also leaves the map unchanged, which operator[] would not.
int tally(const std::map<std::string, int>& tallies, const std::string& key) {
    auto it = tallies.find(key);
    return it == tallies.end() ? 0 : it->second;
}

// The ad layer after consent, its networks started, with an in-memory journal.
class AdsMediation : public AdsFixture {
protected:
    // Set by a member initializer, so the journal is registered before SetUp builds the ad layer
    // and start-up can already write to it.
    AdJournal& journal = t->services().set(std::make_unique<AdJournal>());

    void SetUp() override {
        build(1);
        t.step_frames(2);  // the start-up sequence starts the networks (stored consent)
    }
    // Steps 1.1 s after the request, so callers can check the outcome of the break at once.
    void show_interstitial(Ads_Network first, Ads_Network second) {
        ads->ShowInterstitial(first, second, false);
        t.step_seconds(1.1);
    }
    // An AdColony ad of `zone` asked for by the ad layer and filled.
    void adcolony_filled(const std::string& zone) {
        // Any zone other than the interstitial one is requested as rewarded. The request has to
        // come first: the fill answers it.
        zone == testing::kZoneInterstitial ? ads->Request_Interstitial_Adcolony()
                                           : ads->Request_RewardedAd_Adcolony();
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on
        // without a filled ad.
        ASSERT_TRUE(adcolony.fill(zone));
        t.step_frames(1);
    }
    // The AdColony interstitial shown through the game's chain and closed.
    void adcolony_shown_and_closed() {
        adcolony_filled(testing::kZoneInterstitial);
        // Keeps its own handle, because the layer lets go of the ad once it is shown and the SDK
        // still needs it for open and close.
        const AdColonyAd ad = ads->adcolony_Interstitial_Ad;
        ASSERT_TRUE(ad);
        show_interstitial(Ads_Network::adcolony, Ads_Network::none);
        ASSERT_TRUE(ad->shown);
        ASSERT_TRUE(adcolony.open(ad));
        ASSERT_TRUE(adcolony.close(ad));
        t.step_frames(1);
    }
    // Returns the events of one network and format in journal order. Entries lacking either key,
    // such as game breaks, read as an empty string and are passed over instead of throwing.
    std::vector<std::string> journal_events(const std::string& network, const std::string& format) {
        std::vector<std::string> out;
        for (const auto& e : journal.recent()) {
            if (e.value("network", "") == network && e.value("format", "") == format) {
                out.push_back(e["event"].get<std::string>());
            }
        }
        return out;
    }
};

// A shown AdColony interstitial whose refill found no fill used to stay stored: every later
// break "showed" it, the SDK refused, and the chain neither fell back nor asked again.
TEST_F(AdsMediation, SpentAdColonyInterstitialIsGoneSoTheChainAsksAgainAndFallsBack) {
    adcolony_shown_and_closed();
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad) << "a shown ad is used up";
    const std::size_t before = zone_requests(adcolony, testing::kZoneInterstitial);
    // Empties the log so that the fallback line looked for below can only come from the second
    // break.
    t.log().clear();
    show_interstitial(Ads_Network::Unity, Ads_Network::adcolony);  // the win break
    EXPECT_EQ(zone_requests(adcolony, testing::kZoneInterstitial), before + 1);
    EXPECT_TRUE(t.log().contains("random value : 0")) << "the chain went on to its random fallback";
    EXPECT_EQ(tally(adcolony.tallies(), std::string(testing::kZoneInterstitial) + ".refused"), 0)
        << "the spent ad was never offered to the SDK";
}

TEST_F(AdsMediation, SpentAdColonyRewardedAdIsNotReportedAvailable) {
    adcolony_filled(testing::kZoneRewarded);
    ASSERT_TRUE(ads->CheckRewardedVideoIsAvailable());
    ads->ShowRewardedVideo();
    EXPECT_FALSE(ads->adcolony_RewardedVideo_Ad);
    const std::size_t before = zone_requests(adcolony, testing::kZoneRewarded);
    // The check is more than a query: when it finds no ad it also sends a request for the zone,
    // which is the one extra request counted next.
    EXPECT_FALSE(ads->CheckRewardedVideoIsAvailable()) << "the spent ad is no rewarded video";
    EXPECT_EQ(zone_requests(adcolony, testing::kZoneRewarded), before + 1);
}

// One failing load per network and format: it is asked for again 1 s of real time later,
// also while the game is paused.
class Retries;
// One row of the retry table: request gets a load under way, fail makes the SDK report its failure
// and returns whether it could, and loads counts the load calls so far. The name becomes part of
// the test's name.
struct RetryCase {
    const char* name;
    std::function<void(Retries&)> request;
    std::function<bool(Retries&)> fail;
    std::function<std::size_t(Retries&)> loads;
};

// Adds a parameter to the existing fixture, so every row starts from a freshly built ad layer. The
// table's lambdas stand outside the class and reach the SDKs through the public getters.
class Retries : public AdsMediation, public ::testing::WithParamInterface<RetryCase> {
public:
    // Befriended access for the table.
    AdmobSdk& admob_sdk() { return admob; }
    AdColonySdk& adcolony_sdk() { return adcolony; }
    UnityAdsSdk& unity_sdk() { return unity; }
    AppLovinSdk& applovin_sdk() { return applovin; }
    ChartboostSdk& chartboost_sdk() { return chartboost; }
    AdsManager& layer() { return *ads; }
};

TEST_P(Retries, AFailedLoadIsTriedAgainAfterOneSecondOfRealTime) {
    const RetryCase& c = GetParam();
    t->time().set_time_scale(0.0);
    c.request(*this);
    t.step_frames(1);
    // Counted after the first request, so a later increase can only be the retry.
    const std::size_t before = c.loads(*this);
    ASSERT_TRUE(c.fail(*this));
    // The two steps bracket the 1 s delay: nothing new at 0.9 s, exactly one more load by 1.2 s.
    // The slack on both sides absorbs the length of a frame.
    t.step_seconds(0.9);
    EXPECT_EQ(c.loads(*this), before) << "not before the delay";
    t.step_seconds(0.3);
    EXPECT_EQ(c.loads(*this), before + 1);
}

// gtest accepts only letters, digits and underscores here, and each name must be unique within the
// suite.
std::string retry_name(const ::testing::TestParamInfo<RetryCase>& info) {
    return info.param.name;
}

// Chartboost's request is empty: its row relies on a load already being under way after start-up,
// otherwise fail would return false and stop the test. The AdMob rows read the static pointers
// when called, so they fail the object that is current then.
INSTANTIATE_TEST_SUITE_P(
    EachFormat, Retries,
    ::testing::Values(
        RetryCase{"AdmobMediumRect",
                  [](Retries& f) { f.layer().ShowBanner_MediumRect(mRec_Ads_Network::Admob); },
                  [](Retries& f) { return f.admob_sdk().fail(*AdsManager::admob_MediumRectBannerView); },
                  [](Retries& f) {
                      // A retry of this format creates a new view, so creations are counted. The
                      // ordinary banner uses the same call, and the height of 200 picks out the
                      // medium rectangle.
                      std::size_t n = 0;
                      for (const auto& c : calls_named(f.admob_sdk().calls(), "banner.create")) {
                          n += c.arg("height") == "200" ? 1 : 0;
                      }
                      return n;
                  }},
        RetryCase{"AdmobInterstitial", [](Retries& f) { f.layer().RequestInterstitial_Admob(); },
                  [](Retries& f) { return f.admob_sdk().fail(*AdsManager::admob_Interstitial); },
                  [](Retries& f) { return count(f.admob_sdk().calls(), "interstitial.load"); }},
        RetryCase{"AdcolonyInterstitial", [](Retries& f) { f.layer().Request_Interstitial_Adcolony(); },
                  [](Retries& f) { return f.adcolony_sdk().fail(testing::kZoneInterstitial); },
                  [](Retries& f) { return zone_requests(f.adcolony_sdk(), testing::kZoneInterstitial); }},
        RetryCase{"AdcolonyRewarded", [](Retries& f) { f.layer().Request_RewardedAd_Adcolony(); },
                  [](Retries& f) { return f.adcolony_sdk().fail(testing::kZoneRewarded); },
                  [](Retries& f) { return zone_requests(f.adcolony_sdk(), testing::kZoneRewarded); }},
        RetryCase{"AdcolonyBanner", [](Retries& f) { f.layer().Request_BannerAd_Adcolony(); },
                  [](Retries& f) { return f.adcolony_sdk().fail_view(testing::kZoneBanner); },
                  [](Retries& f) { return count(f.adcolony_sdk().calls(), "view.request"); }},
        RetryCase{"AppLovinInterstitial", [](Retries& f) { f.layer().Request_AppLovin_Interstitial(); },
                  [](Retries& f) {
                      return f.applovin_sdk().fail(MaxFormat::kInterstitial, testing::kMaxInterstitial);
                  },
                  [](Retries& f) { return count(f.applovin_sdk().calls(), "interstitial.load"); }},
        RetryCase{"ChartboostInterstitial", [](Retries&) {},
                  [](Retries& f) { return f.chartboost_sdk().fail(kChartboostDefaultLocation); },
                  [](Retries& f) { return count(f.chartboost_sdk().calls(), "interstitial.cache"); }}),
    retry_name);

TEST_F(AdsMediation, RetryDelaysDoubleUpTo64SecondsAndASuccessResetsThem) {
    std::vector<double> delays;
    // n is the number of failures in a row. The delay is 2^(n-1) seconds: n = 7 gives 64, and n =
    // 8 would give 128 but is held at 64.
    for (int n = 1; n <= 9; ++n) {
        delays.push_back(retry_delay(n));
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 64, 64}));

    // Three failures in a row wait 1, 2 and 4 s; after a fill the next failure waits 1 s again.
    auto loads = [&] { return count(admob.calls(), "interstitial.load"); };
    ads->RequestInterstitial_Admob();
    // Each round checks 0.2 s before and 0.2 s after the expected moment; the third sees no load
    // at 3.8 s and one at 4.2 s. The retry it ends with is the load that the next round fails.
    for (double wait : {1.0, 2.0, 4.0}) {
        const std::size_t before = loads();
        ASSERT_TRUE(admob.fail(*AdsManager::admob_Interstitial));
        t.step_seconds(wait - 0.2);
        EXPECT_EQ(loads(), before) << "waiting " << wait << " s";
        t.step_seconds(0.4);
        EXPECT_EQ(loads(), before + 1) << "after " << wait << " s";
    }
    ASSERT_TRUE(admob.fill(*AdsManager::admob_Interstitial));
    // The fill has to reach the layer before the next request, or the row of failures would not
    // have ended yet.
    t.step_frames(1);
    ads->RequestInterstitial_Admob();
    const std::size_t before = loads();
    ASSERT_TRUE(admob.fail(*AdsManager::admob_Interstitial));
    t.step_seconds(1.2);
    EXPECT_EQ(loads(), before + 1) << "the fill reset the delay";
}

// The win, fail and pause dialogs ask for the AdMob medium rectangle: one whose load failed
// used to be "shown" for the rest of the run.
TEST_F(AdsMediation, FailedMediumRectangleIsAskedForAgainByTheNextShowAndAppLovinStandsIn) {
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    // Kept for the comparison below: after the second show the static must hold a different view.
    auto failed = AdsManager::admob_MediumRectBannerView;
    ASSERT_TRUE(failed);
    ASSERT_TRUE(admob.fail(*failed));
    t.step_frames(1);
    // Taken before the second show, so the one extra call is AppLovin filling in while the new
    // AdMob view has yet to load.
    const std::size_t shows = count(applovin.calls(), "mrec.show");
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    EXPECT_NE(AdsManager::admob_MediumRectBannerView, failed) << "a new medium rectangle is requested";
    EXPECT_EQ(count(applovin.calls(), "mrec.show"), shows + 1);
}

TEST_F(AdsMediation, AdColonyBannerThatLoadsWhileThePauseDialogIsUpIsHiddenAtOnce) {
    // The fixture builds no AdColony listener, so this test adds one and gives it a frame before
    // the banner is requested.
    t->create_object("AdcolonyCallbackEvents").add_component<AdcolonyCallbackEvents>();
    t.step_frames(1);
    t->time().set_time_scale(0.0);
    ads->Request_BannerAd_Adcolony();
    ASSERT_TRUE(adcolony.fill_view(testing::kZoneBanner));
    t.step_frames(3);
    // The layer holds the view while banners() is empty, so that list covers views on screen, not
    // loaded ones.
    ASSERT_TRUE(ads->adcolony_Banner_adView);
    EXPECT_TRUE(adcolony.banners().empty()) << "the view waits hidden until the ad layer shows it";
}

// A network switched off (as the test panel's toggles do) still has its banner taken down.
TEST_F(AdsMediation, HidesTakeBannersDownWithTheirNetworkSwitchedOff) {
    ads->ShowBanner();  // requests all four
    ASSERT_TRUE(admob.fill(*AdsManager::admob_BannerView));
    t.step_frames(1);
    // The first call found nothing loaded and only requested. With the fill delivered, this one
    // puts the view up.
    ads->ShowBanner();
    ASSERT_EQ(admob.banners().size(), 1U);
    // As the test panel's AdMob toggle leaves them.
    ads->Enable_AdmobAdNetwork = false;
    ads->EnableAdmob_Banner = false;
    ads->HideBanner();
    EXPECT_TRUE(admob.banners().empty());
    // Only the network switch goes back on. The banner's own switch stays off, so the single view
    // counted below is the medium rectangle.
    ads->Enable_AdmobAdNetwork = true;
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    ASSERT_TRUE(AdsManager::admob_MediumRectBannerView);
    ASSERT_TRUE(admob.fill(*AdsManager::admob_MediumRectBannerView));
    t.step_frames(1);
    ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
    ASSERT_EQ(admob.banners().size(), 1U);
    // This time the network stays on and just the format's switch is off; the hide must work in
    // either case.
    ads->EnableAdmob_MediumRectBanner = false;
    ads->HideBanner_MediumRect();
    EXPECT_TRUE(admob.banners().empty());
}

TEST_F(AdsMediation, ExpiredAdsAreDroppedReloadedAndNeverShown) {
    ads->RequestInterstitial_Admob();
    ASSERT_TRUE(admob.fill(*AdsManager::admob_Interstitial));
    t.step_frames(1);
    const std::size_t loads = count(admob.calls(), "interstitial.load");
    ASSERT_TRUE(admob.expire(*AdsManager::admob_Interstitial));
    t.step_frames(2);
    EXPECT_EQ(count(admob.calls(), "interstitial.load"), loads + 1) << "reloaded";

    adcolony_filled(testing::kZoneInterstitial);  // no listener here: the ad layer reloads
    // The layer drops the ad on expiry, so this handle is needed to see afterwards that it was
    // never shown.
    const AdColonyAd stale = ads->adcolony_Interstitial_Ad;
    const std::size_t requests = zone_requests(adcolony, testing::kZoneInterstitial);
    ASSERT_TRUE(adcolony.expire(stale));
    t.step_frames(1);
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad);
    EXPECT_EQ(zone_requests(adcolony, testing::kZoneInterstitial), requests + 1);
    show_interstitial(Ads_Network::adcolony, Ads_Network::none);
    EXPECT_FALSE(stale->shown);
    EXPECT_EQ(tally(adcolony.tallies(), std::string(testing::kZoneInterstitial) + ".refused"), 0);
    EXPECT_EQ(journal_events("adcolony", "interstitial").back(), "request");
    // Searched rather than read from the end, because the reload writes its own request after the
    // expiry.
    const auto events = journal_events("admob", "interstitial");
    EXPECT_NE(std::find(events.begin(), events.end(), "expire"), events.end());
}

TEST_F(AdsMediation, JournalKeepsEachStepOfAnAdWithItsLatencyAndEachGameBreak) {
    adcolony_shown_and_closed();
    // The list ends with close: a shown ad is not replaced on its own here, the next break asks
    // for a new one.
    EXPECT_EQ(journal_events("adcolony", "interstitial"),
              (std::vector<std::string>{"request", "fill", "show", "revenue", "close"}));
    const nlohmann::json* brk = nullptr;
    for (const auto& e : journal.recent()) {
        if (e["event"] == "break") {
            brk = &e;
        }
        // Holds for every fill in the journal, since this test fills nothing but the AdColony
        // interstitial.
        if (e["event"] == "fill") {
            EXPECT_TRUE(e.contains("latency"));
            EXPECT_EQ(e["placement"], testing::kZoneInterstitial);
        }
    }
    ASSERT_NE(brk, nullptr);
    EXPECT_EQ((*brk)["first"], "adcolony");
    EXPECT_EQ((*brk)["shown"], "adcolony");
    // Lists the networks that had an ad to show when the break came. No other network was filled,
    // so AdColony stands alone.
    EXPECT_EQ((*brk)["ready"], nlohmann::json::array({"adcolony"}));
    EXPECT_EQ(ads->mediation().status(AdNetwork::kAdColony, AdFormat::kInterstitial).shows, 1);
}

}  // namespace
}  // namespace convoy
