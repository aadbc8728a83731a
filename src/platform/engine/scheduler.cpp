/*
 * Runs deferred work for components on the game clocks: one-shot delayed calls and coroutine
 * sequences. run_due() is the frame step; it makes the due calls first, then gives sequences whose
 * wait is over one step through resume(), which arms the next wait. Both kinds of work can call
 * back into the scheduler, so entries are copied or moved out before their code runs. While
 * in_run_ is set, ended sequences stay in the list as null handles, because run_due() walks it by
 * index, and are swept at the end.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/core/game_time.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

namespace convoy {

namespace {
// Clocks are sums of frame steps; a wait of 6.5 s must not slip a frame on rounding.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

void TimedSequence::promise_type::unhandled_exception() noexcept {
    std::fputs("fatal: an exception escaped a timed sequence\n", stderr);
    std::abort();
}

// Coroutine handles have no destructor that frees the frame, so frames still suspended here must
// be destroyed by hand.
Scheduler::~Scheduler() {
    for (auto& s : sequences_) {
        if (s.handle) {
            s.handle.destroy();
        }
    }
}

// The due time is fixed now on the scaled clock: 2.0 s requested at 10.5 falls due at 12.5.
// next_order_ settles ties and tells which calls existed when a batch began.
void Scheduler::add_delayed(Component& owner, std::string name, double seconds, std::function<void()> op) {
    delayed_.push_back({Ref<Component>(&owner), &owner, std::move(name), time_.scaled_time() + seconds,
                        next_order_++, std::move(op)});
}

void Scheduler::cancel_delayed(const Component& owner, const std::string& name) {
    std::erase_if(delayed_, [&](const Delayed& d) { return d.owner_key == &owner && d.name == name; });
}

bool Scheduler::has_delayed(const Component& owner, const std::string& name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
        return d.owner_key == &owner && d.name == name && d.owner.get() != nullptr;
    });
}

void Scheduler::start(Component& owner, TimedSequence sequence) {
    if (!sequence.valid()) {
        return;
    }
    sequences_.push_back({Ref<Component>(&owner), &owner, sequence.release()});
    std::size_t index = sequences_.size() - 1;
    // Works on a copy because the first step may start another sequence, and that push_back could
    // move the vector's storage under a reference.
    Sequence copy = sequences_[index];
    if (!resume(copy)) {
        // Ended (or was stopped) before its first wait.
        for (auto& s : sequences_) {
            // Looked up by handle, not index: a nested start() outside run_due() may have erased
            // entries and shifted the rest.
            if (s.handle == copy.handle) {
                s.handle = {};
            }
        }
        if (!in_run_) {
            std::erase_if(sequences_, [](const Sequence& s) { return !s.handle; });
        }
    }
}

void Scheduler::stop_sequences_of(const Component& owner) {
    for (auto& s : sequences_) {
        if (s.owner_key != &owner || !s.handle) {
            continue;
        }
        if (std::find(running_.begin(), running_.end(), s.handle) != running_.end()) {
            stop_after_suspend_.push_back(s.handle);  // its frame is on the stack right now
        } else {
            s.handle.destroy();
            s.handle = {};
        }
    }
    if (!in_run_ && running_.empty()) {
        std::erase_if(sequences_, [](const Sequence& s) { return !s.handle; });
    }
}

void Scheduler::arm(Sequence& s) const {
    SequenceWait& w = s.handle.promise().wait;
    if (w.armed) {
        return;
    }
    w.armed = true;
    switch (w.kind) {
        case SequenceWait::Kind::kScaledSeconds:
            w.until = time_.scaled_time() + w.seconds;
            break;
        case SequenceWait::Kind::kRealSeconds:
            w.until = time_.real_time() + w.seconds;
            break;
        case SequenceWait::Kind::kNextFrame:
        case SequenceWait::Kind::kCondition:
            // Suspended in frame 10 means ready from frame 11 at the earliest, so a condition that
            // already holds still costs one frame.
            w.until_frame = time_.frame() + 1;
            break;
        case SequenceWait::Kind::kNone:
            break;
    }
}

bool Scheduler::ready(const Sequence& s) const {
    const SequenceWait& w = s.handle.promise().wait;
    switch (w.kind) {
        case SequenceWait::Kind::kScaledSeconds:
            return time_.scaled_time() + kTimeEpsilon >= w.until;
        case SequenceWait::Kind::kRealSeconds:
            return time_.real_time() + kTimeEpsilon >= w.until;
        case SequenceWait::Kind::kNextFrame:
            return time_.frame() >= w.until_frame;
        case SequenceWait::Kind::kCondition:
            return time_.frame() >= w.until_frame && (!w.ready || w.ready());
        case SequenceWait::Kind::kNone:
            return true;
    }
    return true;
}

bool Scheduler::resume(Sequence& s) {
    running_.push_back(s.handle);
    // Clears the old request and its armed flag; a step that suspends without setting a new wait
    // is left at kNone, which counts as ready the next time it is looked at.
    s.handle.promise().wait = SequenceWait{};
    s.handle.resume();
    running_.pop_back();
    auto stop = std::find(stop_after_suspend_.begin(), stop_after_suspend_.end(), s.handle);
    bool stopped = stop != stop_after_suspend_.end();
    if (stopped) {
        stop_after_suspend_.erase(stop);
    }
    // final_suspend() always suspends, so a finished frame stays allocated until it is destroyed
    // here. On false the caller must clear its stored handle, which now dangles.
    if (s.handle.done() || stopped) {
        s.handle.destroy();
        return false;
    }
    arm(s);
    return true;
}

void Scheduler::run_due() {
    in_run_ = true;
    // Delayed calls, in the order they fall due; calls added while running wait for the
    // next frame. Nothing is due in a frame whose scaled time stood still.
    std::erase_if(delayed_, [](const Delayed& d) { return d.owner.get() == nullptr; });
    if (time_.delta() > 0.0) {
        // Calls added by op() get an order of at least batch_end, so a zero-second call that adds
        // itself again cannot keep this loop going.
        const unsigned long long batch_end = next_order_;
        const double now = time_.scaled_time() + kTimeEpsilon;
        for (;;) {
            auto best = delayed_.end();
            for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
                if (it->order < batch_end && it->due <= now &&
                    (best == delayed_.end() || it->due < best->due ||
                     (it->due == best->due && it->order < best->order))) {
                    best = it;
                }
            }
            if (best == delayed_.end()) {
                break;
            }
            // Taken out of the list before it runs, since op() may add or cancel calls and
            // invalidate the iterator.
            Delayed call = std::move(*best);
            delayed_.erase(best);
            Component* owner = call.owner.get();
            // An earlier call in this batch may have destroyed the owner after the sweep above.
            if (owner != nullptr && call.op) {
                call.op();
            }
        }
    }

    // Sequences: each is resumed at most once per frame; those started meanwhile wait.
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count && i < sequences_.size(); ++i) {
        Sequence s = sequences_[i];
        if (!s.handle) {
            continue;
        }
        Component* owner = s.owner.get();
        bool alive = owner != nullptr && owner->object().active_in_hierarchy();
        // An inactive owner ends the sequence for good; reactivating the object does not bring it
        // back.
        if (!alive) {
            s.handle.destroy();
            sequences_[i].handle = {};
            continue;
        }
        if (!ready(s)) {
            continue;
        }
        bool still_running = resume(s);
        // resume() may have grown sequences_; find the entry again by index.
        if (!still_running) {
            sequences_[i].handle = {};
        }
    }
    std::erase_if(sequences_, [](const Sequence& s) { return !s.handle; });
    in_run_ = false;
}

}  // namespace convoy
