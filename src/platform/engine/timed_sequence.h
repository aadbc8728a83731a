#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/coroutine.h"

namespace convoy {

// What a suspended sequence waits for. The awaitables fill in the request; the scheduler
// turns it into an absolute deadline on the clock it names, the moment the sequence
// suspends.
struct SequenceWait {
    enum class Kind { kNone, kScaledSeconds, kRealSeconds, kNextFrame, kCondition };
    Kind kind = Kind::kNone;
    double seconds = 0.0;           // requested wait (scaled or real seconds)
    double until = 0.0;             // absolute deadline on that clock, set by the scheduler
    std::uint64_t until_frame = 0;  // for kNextFrame
    bool armed = false;             // deadline computed
    std::function<bool()> ready;    // for kCondition: polled once per frame
};

// A lazy C++20 coroutine run by the engine's scheduler, one step per frame at most.
// Created suspended; Component::start_sequence runs it up to its first wait. Destroying a
// suspended sequence is safe: locals are destroyed and nothing more runs.
class [[nodiscard]] TimedSequence {
public:
    struct promise_type {
        SequenceWait wait;
        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Sequences are game logic: an exception escaping one is a programming error.
        [[noreturn]] void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : handle_(h) {}
    TimedSequence(TimedSequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    TimedSequence& operator=(TimedSequence&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() { reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
    // Releases ownership of the coroutine to the scheduler.
    [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_{};
};

namespace detail {
struct WaitAwaitable {
    SequenceWait request;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) noexcept { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of scaled game time (stands still while TimeScale is 0).
[[nodiscard]] inline detail::WaitAwaitable wait_seconds(double seconds) {
    return {SequenceWait{SequenceWait::Kind::kScaledSeconds, seconds, 0.0, 0, false, {}}};
}
// Waits `seconds` of real time (runs on while TimeScale is 0).
[[nodiscard]] inline detail::WaitAwaitable wait_realtime(double seconds) {
    return {SequenceWait{SequenceWait::Kind::kRealSeconds, seconds, 0.0, 0, false, {}}};
}
// Resumes in the next frame, at the sequences' step of the frame order.
[[nodiscard]] inline detail::WaitAwaitable next_frame() {
    return {SequenceWait{SequenceWait::Kind::kNextFrame, 0.0, 0.0, 0, false, {}}};
}
// Resumes in the first frame (from the next one on) in which `ready()` is true; used for
// waits on outside events such as a web request completing on the main-thread queue.
// Build the std::function as a named local before the co_await: g++ 12 can destroy a
// capturing lambda temporary made inside the co_await expression twice.
[[nodiscard]] inline detail::WaitAwaitable wait_until(std::function<bool()> ready) {
    return {SequenceWait{SequenceWait::Kind::kCondition, 0.0, 0.0, 0, false, std::move(ready)}};
}

}  // namespace convoy
