#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/engine/timed_sequence.h"

namespace convoy {

class Component;
class GameTime;

// Delayed calls and timed sequences, each owned by the component that made it. Nothing
// runs for a destroyed component; sequences also stop when the owner's object is
// deactivated.
class Scheduler {
public:
    explicit Scheduler(const GameTime& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs `op` once when scaled time has advanced by `seconds` (never in a frame whose
    // scaled step is 0).
    void add_delayed(Component& owner, std::string name, double seconds, std::function<void()> op);
    void cancel_delayed(const Component& owner, const std::string& name);
    [[nodiscard]] bool has_delayed(const Component& owner, const std::string& name) const;
    [[nodiscard]] std::size_t delayed_count() const { return delayed_.size(); }

    // Runs `sequence` up to its first wait now, then keeps it until it ends.
    void start(Component& owner, TimedSequence sequence);
    // Stops every sequence that `owner` started.
    void stop_sequences_of(const Component& owner);
    [[nodiscard]] std::size_t sequence_count() const { return sequences_.size(); }

    // Frame step: due delayed calls (in the order they fall due), then sequences whose wait
    // is over, each resumed once.
    void run_due();

private:
    struct Delayed {
        Ref<Component> owner;
        const Component* owner_key = nullptr;
        std::string name;
        double due = 0.0;
        unsigned long long order = 0;
        std::function<void()> op;
    };
    struct Sequence {
        Ref<Component> owner;
        const Component* owner_key = nullptr;
        TimedSequence::Handle handle{};
    };
    void arm(Sequence& s) const;
    [[nodiscard]] bool ready(const Sequence& s) const;
    // Resumes one sequence step; false when the sequence has ended.
    bool resume(Sequence& s);

    const GameTime& time_;
    std::vector<Delayed> delayed_;
    std::vector<Sequence> sequences_;
    unsigned long long next_order_ = 0;
    // Sequences being resumed right now (innermost last); stopping one of them is deferred
    // until it suspends, since its frame is on the stack.
    std::vector<TimedSequence::Handle> running_;
    std::vector<TimedSequence::Handle> stop_after_suspend_;
    bool in_run_ = false;
};

}  // namespace convoy
