/*
 * Issues a token per review request and accepts a launch only for a token it has issued. Both
 * outcomes are decided during the call and delivered later through the main-thread queue.
 */
#include "platform/net/store_review.h"

#include <algorithm>
#include <utility>

#include "platform/core/main_thread_queue.h"

namespace convoy {

StoreReview::StoreReview(MainThreadQueue& main_thread, bool store_present)
    : main_thread_(main_thread), store_present_(store_present) {}

StoreReview::~StoreReview() = default;

void StoreReview::request_review_flow(std::function<void(const ReviewFlowResult&)> done) {
    ++requests_;
    ReviewFlowResult result;
    if (store_present_) {
        // The count is raised first, so the first token is "review-1" and no two requests share
        // one.
        result.info = ReviewInfo{"review-" + std::to_string(requests_)};
        issued_.push_back(result.info->token);
    } else {
        result.error = StoreReviewError::kStoreNotFound;
    }
    // A completion still queued when the service is destroyed finds alive_ expired and is dropped.
    main_thread_.post([weak = std::weak_ptr<char>(alive_), done = std::move(done), result] {
        if (!weak.expired() && done) {
            done(result);
        }
    });
}

void StoreReview::launch_review_flow(const ReviewInfo& info, std::function<void(StoreReviewError)> done) {
    // Only a review-info this service issued can be launched.
    const bool known = std::find(issued_.begin(), issued_.end(), info.token) != issued_.end();
    // Tokens stay in issued_, so launching the same info twice succeeds and is recorded twice.
    if (known) {
        launches_.push_back(info.token);
    }
    const StoreReviewError error = known ? StoreReviewError::kNone : StoreReviewError::kLaunchFailed;
    main_thread_.post([weak = std::weak_ptr<char>(alive_), done = std::move(done), error] {
        if (!weak.expired() && done) {
            done(error);
        }
    });
}

}  // namespace convoy
