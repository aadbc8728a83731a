// What the ad journal tells a publisher: where each break was and how its chain went, what
// each show earned, the consent each network got, the teardown and the expiries, and the
// breaks that were skipped because no one was looking.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ads_test_kit.h"
#include "ads/listeners/adcolony_callback_events.h"
#include "ads/testpanel/mediation_debugger.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/simulation_config.h"

namespace convoy {
namespace {

using nlohmann::json;
using testing::AdsFixture;

class AdsJournal : public AdsFixture {
protected:
    AdJournal& journal = t->services().set(std::make_unique<AdJournal>());

    std::vector<json> entries(const std::string& event) const {
        std::vector<json> out;
        for (const auto& e : journal.recent()) {
            if (e.value("event", "") == event) {
                out.push_back(e);
            }
        }
        return out;
    }
    json last(const std::string& event) const {
        const auto all = entries(event);
        return all.empty() ? json() : all.back();
    }
    void started_with_stored_consent() {
        build(1);
        t.step_frames(2);
    }
};

TEST_F(AdsJournal, BreakNamesItsPlacementTheNetworksTriedInOrderAndWhatItsShowEarned) {
    SimulationConfig prices;
    prices.adcolony.ecpm.interstitial = 20.0;
    t->services().set(std::make_unique<AdPriceList>(prices));
    started_with_stored_consent();
    ads->Request_Interstitial_Adcolony();  // Unity Ads has nothing: the chain moves on
    ASSERT_TRUE(adcolony.fill(testing::kZoneInterstitial));
    t.step_frames(1);

    ads->ShowInterstitial(Ads_Network::Unity, Ads_Network::adcolony, false, AdPlacement::kWin);
    t.step_seconds(1.1);

    const json brk = last("break");
    EXPECT_EQ(brk["placement"], "win");
    EXPECT_EQ(brk["tried"], json::array({"unity", "adcolony"}));
    EXPECT_EQ(brk["ready"], json::array({"adcolony"}));
    EXPECT_EQ(brk["shown"], "adcolony");
    EXPECT_DOUBLE_EQ(brk["revenue"].get<double>(), 0.02);
    EXPECT_FALSE(brk.contains("skipped"));

    const json paid = last("revenue");
    EXPECT_EQ(paid["network"], "adcolony");
    EXPECT_EQ(paid["format"], "interstitial");
    EXPECT_EQ(paid["placement"], testing::kZoneInterstitial);
    EXPECT_DOUBLE_EQ(paid["ecpm"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(paid["value"].get<double>(), 0.02);
    EXPECT_EQ(paid["currency"], "USD");
    EXPECT_EQ(paid["test"], ads->TestAdsEnable);

    // A caller that names no placement, and a chain in which nothing is ready.
    ads->ShowInterstitial(Ads_Network::Unity, Ads_Network::none, false);
    t.step_seconds(1.1);
    const json empty = last("break");
    EXPECT_EQ(empty["placement"], "unnamed");
    EXPECT_TRUE(empty["shown"].is_null());
    EXPECT_DOUBLE_EQ(empty["revenue"].get<double>(), 0.0);
    EXPECT_EQ(empty["tried"].size(), 2U) << "Unity Ads, then the drawn fallback";
}

// Losing the focus pauses a level, and the pause asks for an interstitial: no one would see
// it. Nor one asked for just before the player switched away, at the end of its wait.
struct UnseenCase {
    const char* name;
    bool unfocused_at_ask;  // else: during the splash's wait
    bool hidden;            // minimised or hidden rather than unfocused
};

class UnseenBreaks : public AdsJournal, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(UnseenBreaks, AreSkippedAndJournaledAndTheNextSeenBreakShows) {
    started_with_stored_consent();
    adcolony_ready(testing::kZoneInterstitial);
    const AdColonyAd ad = ads->adcolony_Interstitial_Ad;
    ASSERT_TRUE(ad);
    auto away = [&](bool gone) {
        GetParam().hidden ? t->input().set_visible(!gone) : t->input().set_focused(!gone);
    };

    if (GetParam().unfocused_at_ask) {
        away(true);
    }
    ads->ShowInterstitial(Ads_Network::adcolony, Ads_Network::none, true, AdPlacement::kPause);
    if (!GetParam().unfocused_at_ask) {
        t.step_seconds(0.5);
        away(true);
    }
    t.step_seconds(1.1);

    EXPECT_FALSE(ad->shown) << "an ad shown to no one";
    const json brk = last("break");
    EXPECT_EQ(brk["skipped"], "unfocused");
    EXPECT_EQ(brk["placement"], "pause");
    EXPECT_TRUE(brk["shown"].is_null());
    EXPECT_TRUE(brk["tried"].empty());
    EXPECT_EQ(entries("break").size(), 1U);
    EXPECT_EQ(ads->mediation().skipped_breaks(), 1);
    EXPECT_EQ(ads->mediation().game_breaks(), 0);
    EXPECT_FALSE(splash->active_self()) << "the splash is not left up";

    away(false);
    ads->ShowInterstitial(Ads_Network::adcolony, Ads_Network::none, true, AdPlacement::kPause);
    t.step_seconds(1.1);
    EXPECT_TRUE(ad->shown) << "back in front, the next break shows";
    EXPECT_EQ(last("break")["shown"], "adcolony");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnseenBreaks,
                         ::testing::Values(UnseenCase{"UnfocusedWhenAsked", true, false},
                                           UnseenCase{"UnfocusedDuringTheWait", false, false},
                                           UnseenCase{"HiddenWhenAsked", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One consent entry per network and run: what the answer was and what each network got.
struct ConsentCase {
    const char* name;
    int stored;         // the stored answer at start; -1: the dialog asks
    bool answer;        // the dialog's answer (when it asks)
    const char* unity;  // what Unity Ads is sent (null: nothing in this run)
    const char* admob;
};

class Consent : public AdsJournal, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(Consent, EachNetworkHasAnEntryOfWhatItWasSent) {
    const ConsentCase& c = GetParam();
    build(c.stored);
    t.step_frames(2);
    if (c.stored == -1) {
        ads->SetGDPRActivation(c.answer);
        t.step_frames(1);
    }
    const auto consent = entries("consent");
    ASSERT_EQ(consent.size(), kAdNetworks.size());
    const bool agreed = c.stored == -1 ? c.answer : c.stored == 1;
    for (std::size_t n = 0; n < kAdNetworks.size(); ++n) {
        EXPECT_EQ(consent[n]["network"], network_key(kAdNetworks[n]));
        EXPECT_EQ(consent[n]["answer"], agreed ? "agree" : "decline");
        EXPECT_EQ(consent[n]["enabled"], true);
    }
    EXPECT_EQ(consent[1]["sent"], c.unity != nullptr ? json(c.unity) : json(nullptr));
    EXPECT_EQ(consent[0]["sent"], json(c.admob));

    const json settings = last("settings");
    EXPECT_EQ(settings["test_mode"], ads->TestAdsEnable);
    EXPECT_EQ(settings["networks"]["chartboost"], true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Consent,
    ::testing::Values(
        ConsentCase{"AgreedInTheDialog", -1, true, "gdpr.consent=true", "npa=0 on each request"},
        ConsentCase{"DeclinedInTheDialog", -1, false, "gdpr.consent=false", "npa=1 on each request"},
        // An answer of an earlier run: only AdMob's requests carry it in this one.
        ConsentCase{"StoredDecline", 0, false, nullptr, "npa=1 on each request"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsJournal, TeardownIsJournaledAndTheDebuggerShowsTheAdsTornDown) {
    started_with_stored_consent();
    ads->RequestInterstitial_Admob();
    ASSERT_TRUE(admob.fill(*AdsManager::admob_Interstitial));
    adcolony_ready(testing::kZoneInterstitial);
    ads->Request_Interstitial_Adcolony();  // tracked as the ad layer's own request
    ASSERT_TRUE(adcolony.fill(testing::kZoneInterstitial));
    t.step_frames(1);
    ASSERT_TRUE(ads->mediation().status(AdNetwork::kAdmob, AdFormat::kInterstitial).ready);

    ads->start_sequence(ads->DestroyAllAds());
    t.step_seconds(0.3);

    std::vector<std::string> torn;
    for (const auto& e : entries("teardown")) {
        torn.push_back(e["network"].get<std::string>() + " " + e["format"].get<std::string>());
    }
    EXPECT_NE(std::find(torn.begin(), torn.end(), "admob interstitial"), torn.end());
    EXPECT_NE(std::find(torn.begin(), torn.end(), "adcolony interstitial"), torn.end());
    for (AdNetwork network : {AdNetwork::kAdmob, AdNetwork::kAdColony}) {
        const FormatStatus& s = ads->mediation().status(network, AdFormat::kInterstitial);
        EXPECT_FALSE(s.ready) << network_key(network);
        EXPECT_EQ(debugger_format_cell(network, AdFormat::kInterstitial, s, 10.0).substr(0, 9), "torn down");
    }
    // A new request ends the torn-down state.
    ads->RequestInterstitial_Admob();
    EXPECT_FALSE(ads->mediation().status(AdNetwork::kAdmob, AdFormat::kInterstitial).torn_down);
}

// The game's AdColony listener asks for the next ad as soon as one expires; the ad layer
// hears of the expiry after that request, and the expiry must still be journaled.
TEST_F(AdsJournal, AdColonyExpiryReachesTheJournalWhenTheListenerReloadsFirst) {
    t->create_object("AdcolonyCallbackEvents").add_component<AdcolonyCallbackEvents>();
    started_with_stored_consent();
    ads->Request_Interstitial_Adcolony();
    ASSERT_TRUE(adcolony.fill(testing::kZoneInterstitial));
    t.step_frames(1);
    const AdColonyAd ad = ads->adcolony_Interstitial_Ad;
    ASSERT_TRUE(ad);

    ASSERT_TRUE(adcolony.expire(ad));
    t.step_frames(1);

    const json expired = last("expire");
    ASSERT_FALSE(expired.is_null()) << "no expire entry";
    EXPECT_EQ(expired["network"], "adcolony");
    EXPECT_EQ(expired["format"], "interstitial");
    const FormatStatus& s = ads->mediation().status(AdNetwork::kAdColony, AdFormat::kInterstitial);
    EXPECT_EQ(s.expiries, 1);
    EXPECT_TRUE(s.loading) << "a new one is on its way";
    EXPECT_NE(debugger_format_cell(AdNetwork::kAdColony, AdFormat::kInterstitial, s, s.expired_at + 0.5)
                  .find("expired"),
              std::string::npos);
}

}  // namespace
}  // namespace convoy
