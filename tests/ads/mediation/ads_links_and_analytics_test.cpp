// Store links, the in-app review and the analytics events of the ad layer.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ads_test_kit.h"
#include "platform/engine/desktop_device.h"
#include "platform/net/analytics.h"
#include "platform/net/store_review.h"

namespace convoy {
namespace {

class AdsLinks : public testing::AdsFixture {
protected:
    void SetUp() override { build(); }
};

// Gives each setting a different link and compares the whole list, so a swapped setting, a wrong
// order or an extra opening fails.
TEST_F(AdsLinks, EachLinkOperationOpensItsOwnSetting) {
    ads->rateUsLink = "market://details?id=convoy";
    ads->moreAppsLink = "https://example.org/more";
    ads->PrivacyPloicyURL = "https://example.org/privacy";
    ads->RateUs();
    ads->MoreApps();
    ads->PrivacyPolicy();
    EXPECT_EQ(t.device().links(),
              (std::vector<std::string>{"market://details?id=convoy", "https://example.org/more",
                                        "https://example.org/privacy"}));
}

// Goes through the empty links twice: with logging off they leave no trace, and with it on each
// call names the setting that is empty.
TEST_F(AdsLinks, AnEmptyLinkOpensNothingAndSaysSoOnlyWithLogging) {
    ads->rateUsLink.clear();
    ads->moreAppsLink.clear();
    ads->PrivacyPloicyURL.clear();
    ads->RateUs();
    ads->MoreApps();
    ads->PrivacyPolicy();
    EXPECT_TRUE(t.device().links().empty());
    EXPECT_FALSE(t.log().contains("RateUs: rateUsLink is empty; nothing opened"));
    ads->debugLogEnable = true;
    ads->RateUs();
    ads->PrivacyPolicy();
    EXPECT_TRUE(t.log().contains("RateUs: rateUsLink is empty; nothing opened"));
    EXPECT_TRUE(t.log().contains("PrivacyPolicy: PrivacyPloicyURL is empty; nothing opened"));
}

TEST_F(AdsLinks, TheDesktopDeviceRefusesALinkThatIsNoWebOrStorePage) {
    // The opener is never started for a refused link; /bin/false would fail if it were.
    t->set_device(std::make_unique<DesktopDevice>(t->log(), "/bin/false"));
    // A file link has none of the permitted schemes. The refusal is logged by the device, so it
    // appears without debugLogEnable being set.
    ads->moreAppsLink = "file:///etc/passwd";
    ads->MoreApps();
    EXPECT_TRUE(
        t.log().contains("link refused (only http, https and market links are opened): file:///etc/passwd"));
}

class AdsReview : public testing::AdsFixture {
protected:
    void SetUp() override { build(); }
    // Installs the review service; present decides whether its requests succeed. The services own
    // it, so the returned reference is valid only until it is removed or replaced.
    StoreReview& with_store(bool present) {
        return t->services().set(std::make_unique<StoreReview>(t->main_thread(), present));
    }
};

TEST_F(AdsReview, WithAStoreTheRequestedFlowIsLaunched) {
    StoreReview& review = with_store(true);
    ads->InAppReview();
    EXPECT_TRUE(review.launches().empty()) << "the flow is launched when the request completes";
    // The service completes its request through the main-thread queue, so the launch shows up only
    // after a frame.
    t.step_frames(1);
    EXPECT_EQ(review.requests(), 1);
    EXPECT_EQ(review.launches(), (std::vector<std::string>{"review-1"}));
    ads->InAppReview();
    t.step_frames(2);
    // Launches are numbered on from the first, which proves that the second call made a new
    // request and did not reuse the old flow.
    EXPECT_EQ(review.launches(), (std::vector<std::string>{"review-1", "review-2"}));
}

TEST_F(AdsReview, WithoutAStoreTheRequestFailsAndNothingIsLaunched) {
    StoreReview& review = with_store(false);
    ads->InAppReview();
    t.step_frames(2);
    // A failed request still counts as a request; only the launch is missing.
    EXPECT_EQ(review.requests(), 1);
    EXPECT_TRUE(review.launches().empty());
}

// The fixture installs no StoreReview, so getting to the end without a crash is the whole check.
TEST_F(AdsReview, WithoutAReviewServiceNothingHappens) {
    ads->InAppReview();
    t.step_frames(1);
    SUCCEED();
}

TEST_F(AdsReview, AServiceGoneBeforeTheCompletionRunsNothing) {
    with_store(true);
    ads->InAppReview();
    // Removed while its completion is still queued; the frame below then runs the queue without
    // the service.
    t->services().remove<StoreReview>();
    t.step_frames(1);  // ASan reports it if the completion reached the dead service
    SUCCEED();
}

class AdsAnalytics : public testing::AdsFixture {
protected:
    void SetUp() override {
        // The seed and the test's name keep tests that run side by side apart.
        dir = std::filesystem::temp_directory_path() /
              ("convoy-ads-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run with the same seed gets the same path, and leftover events there would be counted
        // by lines(). This has to come before Analytics is given the directory.
        std::filesystem::remove_all(dir);
        t->services().set(std::make_unique<Analytics>(dir, t->log()));
        build();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Parses one JSON object per line. A missing file gives an empty list, which the test without
    // a service relies on, and a malformed line throws and fails the test.
    std::vector<nlohmann::json> lines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }
    std::filesystem::path dir;
};

// Level start and level complete have kinds of their own, while level fail and mode select go out
// as "custom" and are told apart by name. So UnityAnalytics_levelFail(3) gives the name
// "level_fail" with level_index 3.
TEST_F(AdsAnalytics, EachOperationWritesItsEventWithOneIntegerEntry) {
    ads->UnityAnalytics_levelStart(1);
    ads->UnityAnalytics_levelComplete(4);
    ads->UnityAnalytics_levelFail(3);
    ads->UnityAnalytics_ModeSelect(2);
    const auto events = lines();
    // Stops here if events are missing, before the list is indexed up to 3.
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[0], nlohmann::json::parse(
                             R"({"kind":"level_start","name":"level_start","data":{"level_index":1}})"))
        << "the level number travels only in level_index, not as the name";
    EXPECT_EQ(events[1],
              nlohmann::json::parse(
                  R"({"kind":"level_complete","name":"level_complete","data":{"level_index":4}})"));
    EXPECT_EQ(events[2],
              nlohmann::json::parse(R"({"kind":"custom","name":"level_fail","data":{"level_index":3}})"));
    EXPECT_EQ(events[3],
              nlohmann::json::parse(R"({"kind":"custom","name":"mode_num","data":{"mode_index":2}})"));
    // The JSON comparison above treats 3 and 3.0 as equal, so the integer type needs its own
    // check.
    EXPECT_TRUE(events[2]["data"]["level_index"].is_number_integer());
}

TEST_F(AdsAnalytics, NoAnalyticsServiceSendsNothingAndLogsNothing) {
    // Removed after the build, so the ad layer has to cope with a service that was there and is
    // gone.
    t->services().remove<Analytics>();
    // Clears the build's lines, so an empty log below speaks for this call alone.
    t.log().clear();
    ads->UnityAnalytics_levelFail(7);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(t.log().lines().empty());
}

}  // namespace
}  // namespace convoy
