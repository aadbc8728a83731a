#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace convoy {

// Work posted from any thread, run on the main thread at the queue step of the next frame
// (SDK callbacks, HTTP completions). post() is thread-safe; drain() is main-thread only.
class MainThreadQueue {
public:
    void post(std::function<void()> work);
    // Runs everything posted before the call, in posting order; work posted while draining
    // waits for the next drain. Returns the number of items run.
    std::size_t drain();
    [[nodiscard]] std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> items_;
    // The batch being run, kept between drains so that the two vectors keep their room and
    // a steady flow of posts allocates no storage for the queue.
    std::vector<std::function<void()>> batch_;
    bool draining_ = false;
};

}  // namespace convoy
