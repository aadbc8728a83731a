// Soak: the real ad layer with its listeners on the five realistic SDKs (worker threads,
// drawn fills, load and show times, expiry), driven through a few hundred game breaks per
// seed as the game makes them. Afterwards nothing may be stuck, no spent or expired ad may
// have been offered to a network, and the journal must agree with what the SDKs did.

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "ads/mediation/ads_manager.h"
#include "layouts/game_services.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/engine/engine.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

constexpr int kSeeds = 6;
constexpr int kBreaks = 250;
constexpr double kStep = 0.1;  // real seconds per frame: the SDKs' times are seconds long

struct Dir {
    std::filesystem::path path;
    Dir() {
        std::string name = (std::filesystem::temp_directory_path() / "convoy-soak-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    ~Dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

int tally(const std::map<std::string, int>& t, const std::string& key) {
    auto it = t.find(key);
    return it == t.end() ? 0 : it->second;
}

// What the journal's file says per network, format and event (the journal keeps only its
// latest entries in memory).
std::map<std::string, int> journal_counts(const std::filesystem::path& file) {
    std::map<std::string, int> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.contains("network") && e.contains("format")) {
            ++out[e.value("network", "") + "/" + e.value("format", "") + "." + e.value("event", "")];
        }
    }
    return out;
}

class AdsSoak : public ::testing::TestWithParam<int> {};

TEST_P(AdsSoak, NothingIsStuckNoSpentAdIsShownAndTheJournalAgreesWithTheNetworks) {
    const int seed = GetParam();
    Dir dir;
    testing::TestEngine t(kStep, static_cast<std::uint64_t>(seed));
    auto setup = testing::shipped_setup();
    // The shipped behaviour (AdColony fills 70%), with expiry short enough to happen here.
    SimulationConfig& sim = setup->config.simulation;
    for (NetworkSimulation* n : {&sim.admob, &sim.unity, &sim.applovin, &sim.chartboost, &sim.adcolony}) {
        n->expire_seconds = 40.0 + 7.0 * seed;
        n->fill = std::min(n->fill, 0.8);
    }
    install_game_services(t.engine(), setup->config, dir.path, static_cast<std::uint64_t>(seed));
    add_game_screens(t.engine(), setup);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(0));
    t.step_seconds(4.0);
    ASSERT_EQ(t->screens().current(), 1) << "on the main menu";
    AdsManager* ads = t->find_component<AdsManager>();
    ASSERT_NE(ads, nullptr);
    ServiceRegistry& services = t->services();

    // The game's breaks: (first, second, medium rectangle, paused) as the level and the
    // menus ask for them.
    struct Break {
        Ads_Network first;
        Ads_Network second;
        bool level_dialog;
        bool paused;
    };
    const std::array<Break, 5> breaks{
        {{Ads_Network::Unity, Ads_Network::adcolony, true, true},         // win
         {Ads_Network::Unity, Ads_Network::adcolony, true, true},         // fail
         {Ads_Network::chartboost, Ads_Network::adcolony, true, true},    // pause
         {Ads_Network::Admob, Ads_Network::adcolony, false, false},       // play
         {Ads_Network::applovin, Ads_Network::adcolony, false, false}}};  // exit
    int rewarded_checks = 0;
    for (int i = 0; i < kBreaks; ++i) {
        const Break& b = breaks[static_cast<std::size_t>((i * 7 + seed) % 5)];
        t->time().set_time_scale(b.paused ? 0.0 : 1.0);
        if (b.level_dialog) {
            ads->ShowBanner_MediumRect(mRec_Ads_Network::Admob);
        } else {
            ads->ShowBanner();
        }
        ads->ShowInterstitial(b.first, b.second, true);
        t.step_seconds(1.2);
        // The player watches, or closes the ad early every third break.
        for (int waited = 0; !visible_overlays(services).empty() && waited < 200; ++waited) {
            if (i % 3 == 0) {
                (void)close_overlay(services, visible_overlays(services).front());
            }
            t.step_frames(1);
        }
        if (i % 4 == 1 && ads->CheckRewardedVideoIsAvailable()) {
            ++rewarded_checks;
            ads->ShowRewardedVideo();
            t.step_seconds(0.5);
            for (int waited = 0; !visible_overlays(services).empty() && waited < 200; ++waited) {
                t.step_frames(1);
            }
        }
        if (b.level_dialog) {
            ads->HideBanner_MediumRect();
        }
        // A spent ad is never kept as the one to show next.
        for (const AdColonyAd& kept : {ads->adcolony_Interstitial_Ad, ads->adcolony_RewardedVideo_Ad}) {
            EXPECT_FALSE(kept && (kept->shown || kept->expired || kept->destroyed))
                << "break " << i << ": AdColony ad " << kept->id << " is spent but kept";
        }
        // Between breaks the player plays for a while (seconds of real time).
        t.step_seconds(2.0 + (i % 5));
    }
    t->time().set_time_scale(1.0);
    t.step_frames(2);

    const double now = t->time().real_time();
    const MediationTracker& tracker = ads->mediation();
    int expiries = 0;
    int failures = 0;
    for (AdNetwork network : kAdNetworks) {
        for (AdFormat format : kAdFormats) {
            if (!serves(network, format)) {
                continue;
            }
            const FormatStatus& s = tracker.status(network, format);
            expiries += s.expiries;
            failures += s.failures;
            // A retry that is overdue is as stuck as none.
            const bool waiting_retry =
                s.failed && s.retry_at >= now - 2 * kStep && s.retry_at - now <= kMaxRetrySeconds;
            EXPECT_TRUE(s.loading || s.ready || s.showing || waiting_retry)
                << network_key(network) << " " << format_key(format) << " is stuck: failed " << s.failed
                << ", retry at " << s.retry_at << ", now " << now;
        }
    }
    EXPECT_GT(failures, 0) << "the soak saw failed loads";
    EXPECT_GT(expiries, 0) << "the soak saw ads expire";
    EXPECT_GT(tracker.game_breaks(), kBreaks - 1);
    EXPECT_GT(rewarded_checks, 0);

    // No show of a spent, expired or missing ad ever reached a network.
    const auto& admob = services.find<AdmobSdk>()->tallies();
    const auto& unity = services.find<UnityAdsSdk>()->tallies();
    const auto& applovin = services.find<AppLovinSdk>()->tallies();
    const auto& chartboost = services.find<ChartboostSdk>()->tallies();
    const auto& adcolony = services.find<AdColonySdk>()->tallies();
    for (const auto* tallies : {&admob, &unity, &applovin, &chartboost, &adcolony}) {
        for (const auto& [key, n] : *tallies) {
            EXPECT_FALSE(key.ends_with(".refused") && n > 0) << key << ": " << n;
        }
    }

    // The journal agrees with the networks, event by event.
    const AdJournal& in_memory = *services.find<AdJournal>();
    EXPECT_GT(in_memory.written(), AdJournal::kRecentEntries);
    EXPECT_EQ(in_memory.recent().size(), AdJournal::kRecentEntries)
        << "only the latest entries stay in memory";
    const auto journal = journal_counts(in_memory.file());
    auto j = [&](const std::string& key) {
        auto it = journal.find(key);
        return it == journal.end() ? 0 : it->second;
    };
    struct Pair {
        std::string journal;  // network/format
        std::string sdk;      // the SDK's own key prefix
        const std::map<std::string, int>* tallies;
    };
    const std::string& video = ads->Unity_Video_PlacementId;
    const std::string& rewarded = ads->Unity_RewardVideo_PlacementId;
    const std::vector<Pair> pairs = {
        {"admob/interstitial", "interstitial", &admob},
        {"admob/rewarded", "rewarded", &admob},
        {"admob/native", "native", &admob},
        {"unity/interstitial", video, &unity},
        {"unity/rewarded", rewarded, &unity},
        {"unity/banner", "banner", &unity},
        {"applovin/banner", "banner", &applovin},
        {"applovin/mrec", "mrec", &applovin},
        {"applovin/interstitial", "interstitial", &applovin},
        {"applovin/rewarded", "rewarded", &applovin},
        {"chartboost/interstitial", "interstitial", &chartboost},
        {"adcolony/interstitial", ads->Adcolony_Interstitial_ID, &adcolony},
        {"adcolony/rewarded", ads->Adcolony_RewardedVideo_ID, &adcolony},
        {"adcolony/banner", "view", &adcolony},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(j(p.journal + ".request"), tally(*p.tallies, p.sdk + ".load")) << p.journal;
        EXPECT_EQ(j(p.journal + ".fill"), tally(*p.tallies, p.sdk + ".fill")) << p.journal;
        EXPECT_EQ(j(p.journal + ".fail"), tally(*p.tallies, p.sdk + ".fail")) << p.journal;
        if (p.sdk != "banner" && p.sdk != "mrec" && p.sdk != "view" && p.sdk != "native") {
            EXPECT_EQ(j(p.journal + ".show"), tally(*p.tallies, p.sdk + ".show")) << p.journal;
        }
    }
    // AdMob's banner views serve the banner and the medium rectangle alike.
    EXPECT_EQ(j("admob/banner.request") + j("admob/mrec.request"), tally(admob, "banner.load"));
    EXPECT_EQ(j("admob/banner.fill") + j("admob/mrec.fill"), tally(admob, "banner.fill"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, AdsSoak, ::testing::Range(1, kSeeds + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace convoy
