/*
 * Checks StoreReview with and without a store, as chosen by the second constructor argument.
 * Results arrive through callbacks when a frame is stepped, so each test makes its calls, steps
 * once and then reads what the callbacks stored. Launching needs the info that an earlier request
 * delivered.
 */
#include "platform/net/store_review.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

TEST(StoreReview, WithoutAStoreTheRequestCompletesWithStoreNotFoundOnTheNextDrain) {
    TestEngine t;
    StoreReview review(t->main_thread(), false);
    std::optional<ReviewFlowResult> result;
    review.request_review_flow([&](const ReviewFlowResult& r) { result = r; });
    EXPECT_FALSE(result);
    t.step_frames(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, StoreReviewError::kStoreNotFound);
    EXPECT_FALSE(result->info);
}

TEST(StoreReview, WithAStoreTheIssuedInfoLaunchesAndAForeignOneFails) {
    TestEngine t;
    StoreReview review(t->main_thread(), true);
    std::optional<ReviewFlowResult> result;
    review.request_review_flow([&](const ReviewFlowResult& r) { result = r; });
    t.step_frames(1);
    ASSERT_TRUE(result && result->info);
    std::vector<StoreReviewError> launched;
    review.launch_review_flow(*result->info, [&](StoreReviewError e) { launched.push_back(e); });
    review.launch_review_flow(ReviewInfo{"forged"}, [&](StoreReviewError e) { launched.push_back(e); });
    t.step_frames(1);
    EXPECT_EQ(launched,
              (std::vector<StoreReviewError>{StoreReviewError::kNone, StoreReviewError::kLaunchFailed}));
    // Both launches report back, in call order, but only the one with the issued info is recorded
    // as a launch.
    EXPECT_EQ(review.launches().size(), 1u);
}

}  // namespace
}  // namespace convoy
