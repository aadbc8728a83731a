#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ad_sdks/sdk_call.h"
#include "platform/ad_sdks/simulation_config.h"
#include "platform/core/random_source.h"

namespace convoy {

class Engine;
class MainThreadQueue;

// The simulation shared by the five SDKs (internal to src/platform/ads).
//
// Outcomes are decided on the main thread when a call is made (the seeded draw happens in
// call order), so a run is reproducible. Delivery:
// - Scripted: each callback is posted to the engine's main-thread queue at once and runs
//   at its next drain.
// - Realistic: each callback goes into a timeline at a due time on the engine's real-time
//   clock. The SDK's worker thread owns the timeline. Once per frame, at the queue step, a
//   pump on the main thread publishes the frame's real time to the worker when something
//   is due and waits for the worker to acknowledge; the worker then posts every due
//   callback to the main-thread queue, where it runs at the next drain (the frame after it
//   fell due). The wall clock is never read: a headless fixed-step run gives the same
//   callbacks at the same frames on every machine, while the callbacks still travel from
//   the worker thread through the queue as a phone SDK's do.
//   With SimDelivery::kMainLoop (the web build's default) there is no worker: the pump
//   posts the due callbacks itself, at the same point of the same drain, so the queue
//   receives them in the same order and they run at the same frames.
//
// Callbacks never run after their SDK (this core) is gone, and an exception that escapes
// one is logged and swallowed.
// The life of one ad that an SDK tracks by key (a placement, an ad unit, a location): a
// load waiting for its outcome, a loaded ad, a show waiting to open, an open ad. Serials
// drop the outcomes of loads and shows that a newer one replaced.
struct AdSlot {
    bool load_pending = false;
    bool loaded = false;
    bool show_pending = false;
    bool open = false;
    bool visible = false;  // banners
    bool expired = false;  // the latest loaded ad was dropped by expiry before a show
    std::uint64_t load_serial = 0;
    std::uint64_t show_serial = 0;
    double opened_at = 0.0;  // real seconds

    // Starts a load; returns its serial.
    std::uint64_t begin_load() {
        loaded = false;
        expired = false;
        load_pending = true;
        return ++load_serial;
    }
    // Drops the loaded ad of load `serial` when it has neither been shown nor replaced since;
    // true when it was dropped.
    bool expire_load(std::uint64_t serial) {
        if (serial != load_serial || !loaded) {
            return false;
        }
        loaded = false;
        expired = true;
        return true;
    }
    // Lands a load outcome; false when the load was replaced.
    bool end_load(std::uint64_t serial, bool filled) {
        if (serial != load_serial) {
            return false;
        }
        load_pending = false;
        loaded = filled;
        return true;
    }
    // Starts the show of a loaded ad (used up by it); 0 when there is nothing to show.
    std::uint64_t begin_show() {
        if (!loaded || open || show_pending) {
            return 0;
        }
        loaded = false;
        show_pending = true;
        return ++show_serial;
    }
    bool end_open(std::uint64_t serial, double now) {
        if (serial != show_serial || !show_pending) {
            return false;
        }
        show_pending = false;
        open = true;
        opened_at = now;
        return true;
    }
    bool end_close(std::uint64_t serial) {
        if (serial != show_serial || !open) {
            return false;
        }
        open = false;
        return true;
    }
    // The viewer closes the open ad of show `serial` before its end; false when that show
    // is not open. The end and the reward already scheduled for the show then find it
    // closed and are dropped, as end_close() and the reward checks ask for an open ad.
    bool close_early(std::uint64_t serial) {
        if (serial == 0 || serial != show_serial || !open) {
            return false;
        }
        open = false;
        return true;
    }
    // Real seconds until an open ad closes by itself.
    [[nodiscard]] double time_left(double show_seconds, double now) const {
        const double left = opened_at + show_seconds - now;
        return left > 0.0 ? left : 0.0;
    }
};

class SimCore : public std::enable_shared_from_this<SimCore> {
public:
    SimCore(Engine& engine, std::string network, SimOptions options);
    ~SimCore();
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    // Made through this so that the pump can watch the core's lifetime.
    [[nodiscard]] static std::shared_ptr<SimCore> create(Engine& engine, std::string network,
                                                         SimOptions options);

    [[nodiscard]] bool scripted() const { return options_.mode == SimMode::kScripted; }
    [[nodiscard]] const NetworkSimulation& behaviour() const { return options_.behaviour; }
    [[nodiscard]] const std::string& network() const { return network_; }
    // Seconds of real time on the engine's clock.
    [[nodiscard]] double now() const;
    // Main thread: true when a load fills, drawn from the seeded source with the fill chance.
    [[nodiscard]] bool draw_fill();
    // A fresh id for an ad object of this network ("admob-3").
    [[nodiscard]] std::string next_ad_id();

    // Runs `callback` on the main thread: scripted, at the next drain; realistic, at the
    // first drain after `delay_seconds` of real time from now (via the worker thread).
    void deliver(double delay_seconds, std::function<void()> callback);
    // Runs `callback` at the next drain in either mode.
    void post(std::function<void()> callback);
    // The plumbing every SDK's loads and shows share. Realistic mode only; scripted, they do
    // nothing (the test fills, fails, opens and closes). A load's fill is drawn now, in call
    // order, and `land(filled)` runs after the load time. `expire` runs after the expiry
    // time of a loaded ad. A show opens at the next drain and, after the show time, is
    // rewarded (`reward`, when given) and ends, in that order.
    void deliver_load(std::function<void(bool filled)> land);
    void deliver_expiry(std::function<void()> expire);
    void deliver_show(std::function<void()> open, std::function<void()> reward, std::function<void()> end);

    void record(std::string op, std::map<std::string, std::string> args = {});
    [[nodiscard]] const std::vector<SdkCall>& calls() const { return calls_; }
    // Counts what the network did (not what it was asked): "interstitial.load" for a load it
    // started, ".fill", ".fail", ".show" for a show it started, ".expire" for a loaded ad it
    // dropped, each with the SDK's own name of the format or placement.
    void tally(const std::string& what) { ++tallies_[what]; }
    [[nodiscard]] const std::map<std::string, int>& tallies() const { return tallies_; }
    void log_line(const std::string& line);

private:
    void start_worker();
    void post_pump();
    void pump();
    void worker_loop();
    // Posts every callback due by `now` to the main-thread queue, earliest first; the caller
    // holds mutex_.
    void post_due(double now);
    [[nodiscard]] std::function<void()> guarded(std::function<void()> callback);

    Engine& engine_;
    MainThreadQueue& queue_;  // thread-safe; the worker posts here
    std::string network_;
    SimOptions options_;
    RandomSource random_;
    std::vector<SdkCall> calls_;
    std::map<std::string, int> tallies_;
    std::uint64_t next_ad_ = 1;
    std::uint64_t number_ = 0;  // among the living cores, for the pump

    // The timeline and the worker's handshake, guarded by mutex_ (taken on the main thread
    // alone when there is no worker).
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> timeline_;  // (due, order)
    // The due time of the timeline's first callback, readable without the lock.
    static constexpr double kNothingDue = std::numeric_limits<double>::infinity();
    std::atomic<double> earliest_due_{kNothingDue};
    std::uint64_t order_ = 0;
    double published_now_ = 0.0;
    std::uint64_t generation_ = 0;
    std::uint64_t acknowledged_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace convoy
