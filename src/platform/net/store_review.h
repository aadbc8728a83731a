#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

class MainThreadQueue;

enum class StoreReviewError { kNone, kRequestFailed, kLaunchFailed, kStoreNotFound };

// What a successful request hands to the launch.
struct ReviewInfo {
    std::string token;
};

struct ReviewFlowResult {
    StoreReviewError error = StoreReviewError::kNone;
    std::optional<ReviewInfo> info;  // set when error is kNone
};

// The store's in-app review service. On the desktop there is no store: a request completes
// with kStoreNotFound unless the configuration says a store is present. Completions run on
// the main thread at the next drain. Reached as an engine service.
class StoreReview {
public:
    StoreReview(MainThreadQueue& main_thread, bool store_present);
    ~StoreReview();
    StoreReview(const StoreReview&) = delete;
    StoreReview& operator=(const StoreReview&) = delete;

    void request_review_flow(std::function<void(const ReviewFlowResult&)> done);
    // Launches a flow for `info`; `done` (optional) receives kNone or kLaunchFailed.
    void launch_review_flow(const ReviewInfo& info, std::function<void(StoreReviewError)> done = {});

    [[nodiscard]] int requests() const { return requests_; }
    // Tokens of the launched flows, in order.
    [[nodiscard]] const std::vector<std::string>& launches() const { return launches_; }

private:
    MainThreadQueue& main_thread_;
    bool store_present_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    int requests_ = 0;
    std::vector<std::string> issued_;
    std::vector<std::string> launches_;
};

}  // namespace convoy
