/*
 * Drives AdcolonyCallbackEvents through the scripted AdColony SDK and checks the log lines it
 * writes, the ads it stores on AdsManager and the requests it sets off. The fixture builds a
 * listener and an ad layer; a test then fills, closes or expires ads by hand and steps a frame so
 * that the callbacks arrive before their effects are checked. Requests are read back from the
 * SDK's recorded calls, which pile up during a test, so several tests take a count first and
 * compare growth against it.
 */
#include "ads/listeners/adcolony_callback_events.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_test_kit.h"

namespace convoy {
namespace {

using testing::kZoneBanner;
using testing::kZoneInterstitial;
using testing::kZoneRewarded;

// Expected only when debugLogEnable is on and RewardedVideoComplete has a subscriber; the reward
// test checks both conditions.
constexpr const char* kPayoutLine = "Adcolony Rewarded Video Ad complete event called";

// Subscriber counts in a fixed order, so that two snapshots compare element by element and
// testing::plus can raise them all by one. A callback added to AdColonyCallbacks is not covered by
// the binding test until it is listed here.
std::vector<std::size_t> bound_counts(AdColonyCallbacks& cb) {
    return {cb.on_configuration_completed.size(),
            cb.on_request_interstitial.size(),
            cb.on_request_interstitial_failed_with_zone.size(),
            cb.on_opened.size(),
            cb.on_closed.size(),
            cb.on_expiring.size(),
            cb.on_iap_opportunity.size(),
            cb.on_reward_granted.size(),
            cb.on_custom_message_received.size(),
            cb.on_ad_view_opened.size(),
            cb.on_ad_view_loaded.size(),
            cb.on_ad_view_failed_to_load.size(),
            cb.on_ad_view_closed.size(),
            cb.on_ad_view_clicked.size(),
            cb.on_ad_view_left_application.size()};
}

// An ad layer with AdColony zones and this listener, and no stand-in for the listener (the
// shared fixture's build() binds one, which would hide what the listener does).
class AdcolonyListenerTest : public testing::AdsFixture {
protected:
    void SetUp() override { build_layer(kZoneInterstitial, kZoneRewarded); }
    // The zone ids are parameters so that a test can rebuild with one zone for both formats. They
    // are set before end_build, so the layer has them when it wakes. Before a second call the
    // previous listener and layer must be destroyed, since a second layer would remove itself.
    void build_layer(const std::string& interstitial_zone, const std::string& rewarded_zone) {
        t.prefs().set_int("GDPRPolicy", -1);
        t->begin_build();
        listener = &t->create_object("AdcolonyCallbackEvents").add_component<AdcolonyCallbackEvents>();
        ads = &t->create_object("Adsmanager").add_component<AdsManager>();
        ads->Adcolony_AppID = "adc-app";
        ads->Adcolony_Banner_ID = kZoneBanner;
        ads->Adcolony_Interstitial_ID = interstitial_zone;
        ads->Adcolony_RewardedVideo_ID = rewarded_zone;
        t->end_build();
        t.step_frames(1);
    }
    // The zones of the full-screen requests made so far, each with its options text.
    std::vector<std::string> requests() {
        // The options text tells the formats apart even when both use the same zone:
        // zone-shared/none is an interstitial request, zone-shared/pre=false,post=false a rewarded
        // one.
        std::vector<std::string> out;
        for (const auto& c : calls_named(adcolony.calls(), "interstitial.request")) {
            out.push_back(c.arg("zone") + "/" + c.arg("options"));
        }
        return out;
    }
    // A requested ad of `zone`, filled and delivered.
    AdColonyAd filled(const std::string& zone) {
        // Stays empty if nothing is delivered, which is why some callers assert the result before
        // reading its id.
        AdColonyAd delivered;
        // A second observer beside the listener's own. When the listener is enabled and the zone
        // matches, the ad layer holds the same ad by the time this returns.
        Connection delivery = adcolony.callbacks().on_request_interstitial.bind(
            [&delivered](const AdColonyAd& ad) { delivered = ad; });
        adcolony.request_interstitial(zone);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(adcolony.fill(zone));
        t.step_frames(1);
        // Unbound before returning, since the handler refers to a local variable of this function.
        delivery.reset();
        return delivered;
    }
    // `ad` shown, opened and closed.
    void shown_and_closed(const AdColonyAd& ad) {
        adcolony.show(ad);
        // A fatal failure here leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(adcolony.open(ad));
        t.step_frames(1);
        ASSERT_TRUE(adcolony.close(ad));
        t.step_frames(1);
    }
    // Set by the latest build_layer call and not owned by the fixture.
    AdcolonyCallbackEvents* listener = nullptr;
};

const std::string kInterRequest = std::string(kZoneInterstitial) + "/none";
const std::string kRewardedRequest = std::string(kZoneRewarded) + "/pre=false,post=false";

TEST_F(AdcolonyListenerTest, BindsEachCallbackOnceWhileEnabled) {
    // The layer observes AdColony callbacks too, so its share is measured with the listener off.
    // Absolute counts would not show what the listener adds.
    listener->set_enabled(false);
    const auto layer_only = bound_counts(adcolony.callbacks());  // the ad layer's own observers
    listener->set_enabled(true);
    EXPECT_EQ(bound_counts(adcolony.callbacks()), testing::plus(layer_only, 1));
    listener->set_enabled(false);
    EXPECT_EQ(bound_counts(adcolony.callbacks()), layer_only);
    // A further on, off, on round: a handler left behind by disabling, or bound twice by enabling,
    // would push a count past one above the baseline.
    listener->set_enabled(true);
    listener->set_enabled(false);
    listener->set_enabled(true);
    EXPECT_EQ(bound_counts(adcolony.callbacks()), testing::plus(layer_only, 1));
}

TEST_F(AdcolonyListenerTest, ConfigurationWithZonesLogsEachAndMakesTheFirstRequests) {
    // The fixture stores the policy as unanswered, so consent is given here before the
    // configuration is completed. Clearing the log afterwards leaves just the lines written from
    // completion onwards.
    ads->SetGDPRActivation(true);
    t.log().clear();
    ASSERT_TRUE(adcolony.complete_configuration());
    t.step_frames(1);
    const long first = t.log().find("AdColony.Ads.OnConfigurationCompleted called");
    ASSERT_GE(first, 0) << "written with logging off";
    std::vector<std::string> zone_lines;
    for (const auto& line : t.log().lines()) {
        if (line.rfind("Configuration is successfull : ", 0) == 0) {
            zone_lines.push_back(line);
        }
    }
    // Completing without an argument reports three zones, one line for each. The size is asserted
    // first because index 0 is read next.
    ASSERT_EQ(zone_lines.size(), 3U);
    EXPECT_EQ(zone_lines[0].rfind(std::string("Configuration is successfull : ") + kZoneInterstitial, 0), 0U);
    EXPECT_EQ(calls_named(adcolony.calls(), "view.request").size(), 1U);
    EXPECT_EQ(calls_named(adcolony.calls(), "view.request")[0].arg("zone"), kZoneBanner);
    EXPECT_EQ(requests(), (std::vector<std::string>{kInterRequest, kRewardedRequest}));
    // The banner is requested first, then the interstitial, then the rewarded ad.
    std::vector<std::string> order;
    // requests() leaves out banner views, so the order across both kinds of request has to come
    // from the raw call list.
    for (const auto& c : adcolony.calls()) {
        if (c.op == "view.request" || c.op == "interstitial.request") {
            order.push_back(c.op == "view.request" ? "banner" : c.arg("zone"));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"banner", kZoneInterstitial, kZoneRewarded}));
}

TEST_F(AdcolonyListenerTest, ConfigurationWithoutZonesWritesOneLineAndRequestsNothing) {
    ads->SetGDPRActivation(true);
    t.log().clear();
    // An explicitly empty list, unlike the call without an argument in the previous test. The
    // completion line is still expected, but no zone line and neither kind of request.
    ASSERT_TRUE(adcolony.complete_configuration(std::vector<AdColonyZone>{}));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("AdColony.Ads.OnConfigurationCompleted called"));
    for (const auto& line : t.log().lines()) {
        EXPECT_NE(line.rfind("Configuration is successfull", 0), 0U) << line;
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(calls_named(adcolony.calls(), "view.request").empty());
}

TEST(AdcolonyZoneSummary, NamesTheZoneAndWhatTheNetworkSaysOfIt) {
    // The reward figures 2, 1 and 5 differ from one another, so a summary that swapped them would
    // not match the expected text.
    const AdColonyZone zone{"zone-rewarded", 1, true, true, 2, 1, 5, "coins"};
    EXPECT_EQ(adcolony_zone_summary(zone),
              "zone-rewarded (type 1, enabled True, rewarded True, views per reward 2, views until reward 1, "
              "reward 5 coins)");
}

TEST_F(AdcolonyListenerTest, FilledAdsAreStoredByZoneAndTheirLinesAreAlwaysWritten) {
    const AdColonyAd inter = filled(kZoneInterstitial);
    ASSERT_TRUE(inter);
    // This compares handles, so it shows that the very ad delivered was stored and not another one
    // for the same zone.
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, inter);
    EXPECT_FALSE(ads->adcolony_RewardedVideo_Ad);
    EXPECT_TRUE(t.log().contains("AdColony.Ads.OnRequestInterstitial called for Id : " + inter->id));
    EXPECT_TRUE(t.log().contains(std::string("AdColony.Ads.OnRequestInterstitial called for ZoneId : ") +
                                 kZoneInterstitial));

    const AdColonyAd rewarded = filled(kZoneRewarded);
    EXPECT_EQ(ads->adcolony_RewardedVideo_Ad, rewarded);
    // Filling one zone must leave the other zone's slot as it was.
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, inter);

    // This zone matches neither configured id, so it separates logging, which happens for any
    // fill, from storing, which depends on the zone.
    const AdColonyAd stray = filled("zone-other");
    ASSERT_TRUE(stray);
    EXPECT_TRUE(t.log().contains("AdColony.Ads.OnRequestInterstitial called for ZoneId : zone-other"));
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, inter) << "a foreign zone is stored nowhere";
    EXPECT_EQ(ads->adcolony_RewardedVideo_Ad, rewarded);

    const AdColonyAd next = filled(kZoneInterstitial);
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, next) << "each fill replaces the stored ad of its zone";
}

TEST_F(AdcolonyListenerTest, ClosingRequestsTheNextAdOfItsZoneAndKeepsTheClosedOneStored) {
    const AdColonyAd inter = filled(kZoneInterstitial);
    const AdColonyAd rewarded = filled(kZoneRewarded);
    // Taken after both fills, whose own requests are already in the list, so that growth beyond it
    // comes from the closings.
    const std::size_t before = requests().size();
    shown_and_closed(inter);
    EXPECT_TRUE(t.log().contains(std::string("AdColony.Ads.OnClosed called, expired: ") + kZoneInterstitial));
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_EQ(requests().back(), kInterRequest);
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, inter) << "stays until the next fill replaces it";
    shown_and_closed(rewarded);
    // One more and not two: with separate zones, closing an ad asks again for its own format
    // alone.
    EXPECT_EQ(requests().size(), before + 2);
    EXPECT_EQ(requests().back(), kRewardedRequest);
}

TEST_F(AdcolonyListenerTest, ExpiringAdsAreClearedAndRequestedAgain) {
    const AdColonyAd inter = filled(kZoneInterstitial);
    const AdColonyAd rewarded = filled(kZoneRewarded);
    const std::size_t before = requests().size();
    ASSERT_TRUE(adcolony.expire(inter));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("AdColony.Ads.OnExpiring called : " + inter->id));
    // Unlike closing, expiry empties the slot at once instead of leaving the old ad there until
    // the next fill.
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad);
    EXPECT_EQ(requests().size(), before + 1);
    EXPECT_EQ(requests().back(), kInterRequest);

    ASSERT_TRUE(adcolony.expire(rewarded));
    t.step_frames(1);
    EXPECT_FALSE(ads->adcolony_RewardedVideo_Ad) << "an expired ad is offered no more";
    EXPECT_EQ(requests().size(), before + 2);
    EXPECT_EQ(requests().back(), kRewardedRequest);
}

TEST_F(AdcolonyListenerTest, OneZoneForBothFormatsStoresBothAndClosingRequestsInterstitialFirst) {
    // A second ad layer would remove itself: start a fresh run with one shared zone.
    t.log().clear();
    // Both objects go, and a frame passes, before the rebuild; after it, listener and ads point at
    // the new pair.
    listener->object().destroy();
    ads->object().destroy();
    t.step_frames(1);
    build_layer("zone-shared", "zone-shared");
    const AdColonyAd ad = filled("zone-shared");
    EXPECT_EQ(ads->adcolony_Interstitial_Ad, ad);
    EXPECT_EQ(ads->adcolony_RewardedVideo_Ad, ad);
    // The call list still holds earlier requests, so the two new ones are found at index before
    // and before + 1.
    const std::size_t before = requests().size();
    shown_and_closed(ad);
    const auto all = requests();
    // Fatal on a wrong size, because the next checks index up to before + 1.
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[before], "zone-shared/none");
    EXPECT_EQ(all[before + 1], "zone-shared/pre=false,post=false");
}

TEST_F(AdcolonyListenerTest, GrantedRewardLogsFiveLinesAndPaysOnceOnlyWithASubscriber) {
    // A single log entry of five lines, joined by newlines and tabs, with the boolean written as
    // False.
    const std::string message =
        "AdColony.Ads.OnRewardGranted called\n\tzoneId: zone-rewarded\n\tsuccess: False\n\tname: "
        "coins\n\tamount: 3";
    // Granted before this test binds a subscriber, to show that the message does not depend on
    // having one.
    ASSERT_TRUE(adcolony.grant_reward(kZoneRewarded, false, "coins", 3));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains(message));

    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    // Two passes with one grant each, so paid ends at 2. The flag decides whether the payout line
    // is written, not whether the payout happens.
    for (bool logging : {false, true}) {
        ads->debugLogEnable = logging;
        t.log().clear();
        ASSERT_TRUE(adcolony.grant_reward(kZoneRewarded, false, "coins", 3));
        t.step_frames(1);
        EXPECT_TRUE(t.log().contains(message));
        EXPECT_EQ(t.log().contains(kPayoutLine), logging);
    }
    EXPECT_EQ(paid, 2) << "a grant with success false pays all the same";

    // Logging is on and the subscribers are removed, so a missing payout line can be put down to
    // the lack of a subscriber and not to the flag.
    ads->debugLogEnable = true;
    AdsManager::RewardedVideoComplete.clear();
    t.log().clear();
    ASSERT_TRUE(adcolony.grant_reward("any-zone", true, "gems", 0));
    t.step_frames(1);
    EXPECT_FALSE(t.log().contains(kPayoutLine)) << "no subscriber: nothing raised, no line";
}

TEST_F(AdcolonyListenerTest, LoadedViewIsStoredMarkedAndHiddenOnTheNextFrame) {
    ads->Request_BannerAd_Adcolony();
    ASSERT_TRUE(adcolony.fill_view(kZoneBanner));
    t.step_frames(1);
    EXPECT_TRUE(t.log().contains("AdColony.OnAdViewLoaded called"));
    EXPECT_TRUE(ads->AdcolonyBannerLoaded);
    ASSERT_TRUE(ads->adcolony_Banner_adView);
    // Storing the view and hiding it fall on different frames, so a second step is needed before
    // the hide call can be checked.
    t.step_frames(1);
    ASSERT_EQ(calls_named(adcolony.calls(), "view.hide").size(), 1U);
    EXPECT_EQ(calls_named(adcolony.calls(), "view.hide")[0].arg("id"), ads->adcolony_Banner_adView->id);
    EXPECT_FALSE(ads->adcolony_Banner_adView->visible);

    // This request is the second of the two view.request calls expected below; a retry after the
    // failure would make three.
    ads->Request_BannerAd_Adcolony();
    ASSERT_TRUE(adcolony.fail_view(kZoneBanner));
    t.step_frames(1);
    EXPECT_TRUE(
        t.log().contains(std::string("AdColony.OnAdViewFailedToLoad called with Zone id:") + kZoneBanner));
    EXPECT_TRUE(ads->AdcolonyBannerLoaded) << "never set back to false here";
    EXPECT_EQ(calls_named(adcolony.calls(), "view.request").size(), 2U)
        << "a failed view is not requested again";
}

TEST_F(AdcolonyListenerTest, OtherCallbacksWriteTheirLinesWithLoggingOff) {
    // Made by hand with recognisable ids, since these callbacks are raised without a request or
    // fill behind them. That also keeps the request list empty unless the listener itself asks for
    // an ad.
    AdColonyView view = std::make_shared<AdColonyAdView>();
    view->id = "view-7";
    view->zone_id = kZoneBanner;
    AdColonyAd ad = std::make_shared<AdColonyInterstitial>();
    ad->id = "ad-9";
    ad->zone_id = kZoneInterstitial;
    // stage hands over the raw signals, so one frame can carry a mix of unrelated events.
    adcolony.stage([&](AdColonyCallbacks& cb) {
        cb.on_request_interstitial_failed_with_zone.emit(kZoneRewarded);
        cb.on_opened.emit(ad);
        cb.on_iap_opportunity.emit(ad, "product", 1);
        cb.on_custom_message_received.emit("promo", "hello");
        cb.on_ad_view_opened.emit(view);
        cb.on_ad_view_closed.emit(view);
        cb.on_ad_view_clicked.emit(view);
        cb.on_ad_view_left_application.emit(view);
    });
    t.step_frames(1);
    for (const char* line :
         {"AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: zone-rewarded",
          "AdColony.Ads.OnOpened called for Id : ad-9",
          "AdColony.Ads.OnOpened called for ZoneId : zone-inter", "AdColony.Ads.OnIAPOpportunity called",
          "AdColony.Ads.OnCustomMessageReceived called\n\ttype: promo\n\tmessage: hello",
          "AdColony.OnAdViewOpened banner called : view-7", "AdColony.OnAdViewClosed called",
          "AdColony.OnAdViewClicked called", "AdColony.OnAdViewLeftApplication called"}) {
        EXPECT_TRUE(t.log().contains(line)) << line;
    }
    EXPECT_TRUE(requests().empty()) << "a failed request is only logged";
}

TEST_F(AdcolonyListenerTest, EveryEnabledListenerHandlesEveryCallback) {
    // Nothing keeps a second listener from acting on the same callbacks, so effects double: one
    // grant pays twice and one closing makes two requests.
    t->create_object("SecondAdcolonyListener").add_component<AdcolonyCallbackEvents>();
    t.step_frames(1);
    int paid = 0;
    const Connection paying = AdsManager::RewardedVideoComplete.bind([&] { ++paid; });
    const AdColonyAd inter = filled(kZoneInterstitial);
    // Counted after the fill, so that only the requests made on closing are compared.
    const std::size_t before = requests().size();
    shown_and_closed(inter);
    ASSERT_TRUE(adcolony.grant_reward(kZoneRewarded));
    t.step_frames(1);
    EXPECT_EQ(paid, 2);
    EXPECT_EQ(requests().size(), before + 2);
}

TEST_F(AdcolonyListenerTest, DisabledListenerChangesNothing) {
    listener->set_enabled(false);
    // filled() still gets the ad through its own observer, so the delivery did happen. The empty
    // slot then shows that storing is the listener's work and not that of the layer's own
    // observers.
    const AdColonyAd inter = filled(kZoneInterstitial);
    EXPECT_FALSE(ads->adcolony_Interstitial_Ad);
    EXPECT_FALSE(t.log().contains("AdColony.Ads.OnRequestInterstitial called for Id : " + inter->id));
}

}  // namespace
}  // namespace convoy
