#include "platform/core/main_thread_queue.h"

#include <utility>

namespace convoy {

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
    // A drain from inside a drained item runs with a batch of its own.
    std::vector<std::function<void()>> nested;
    std::vector<std::function<void()>>& batch = draining_ ? nested : batch_;
    {
        std::lock_guard lock(mutex_);
        batch.swap(items_);
    }
    const bool outer = !draining_;
    draining_ = true;
    for (auto& item : batch) {
        item();
    }
    const std::size_t ran = batch.size();
    batch.clear();
    if (outer) {
        draining_ = false;
    }
    return ran;
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace convoy
