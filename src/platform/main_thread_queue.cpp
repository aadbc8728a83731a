/*
 * Collects callables under a mutex and runs them, in posting order, on the thread that calls
 * drain().
 */
#include "platform/main_thread_queue.h"

#include <utility>

namespace convoy {

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping lets the items run unlocked, so one may call post(); that work waits for the
        // next drain().
        batch.swap(items_);
    }
    for (auto& item : batch) {
        item();
    }
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace convoy
