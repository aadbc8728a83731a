#include "platform/ad_sdks/sim_core.h"

#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace convoy {

namespace {

// The living cores by number. The pump that each core posts to the main-thread queue every
// frame carries only its core's number, which a std::function holds without a heap
// allocation, and finds its core here; a core leaves when it is destroyed.
struct LiveCores {
    struct Core {
        std::uint64_t number = 0;
        std::weak_ptr<SimCore> watch;
        SimCore* core = nullptr;
    };
    std::mutex mutex;
    std::vector<Core> cores;
    std::uint64_t next = 1;
};

LiveCores& live_cores() {
    // Never destroyed, so that a core outliving the statics still finds it.
    static auto* live = new LiveCores;
    return *live;
}

// Core `number` if it is alive, else null; the caller holds the registry's lock. While the
// lock is held the core cannot go (its destructor takes the lock before anything else), so
// the pump of every frame takes and drops no reference to it.
SimCore* find_live(const LiveCores& live, std::uint64_t number) {
    for (const LiveCores::Core& c : live.cores) {
        if (c.number == number) {
            return c.watch.expired() ? nullptr : c.core;
        }
    }
    return nullptr;
}

}  // namespace

SimCore::SimCore(Engine& engine, std::string network, SimOptions options)
    : engine_(engine),
      queue_(engine.main_thread()),
      network_(std::move(network)),
      options_(options),
      random_(options.seed) {}

std::shared_ptr<SimCore> SimCore::create(Engine& engine, std::string network, SimOptions options) {
    auto core = std::make_shared<SimCore>(engine, std::move(network), options);
    {
        LiveCores& live = live_cores();
        std::lock_guard lock(live.mutex);
        core->number_ = live.next++;
        live.cores.push_back({core->number_, core, core.get()});
    }
    if (!core->scripted()) {
        if (core->options_.delivery == SimDelivery::kWorkerThread) {
            core->start_worker();
        } else {
            core->post_pump();
        }
    }
    return core;
}

SimCore::~SimCore() {
    {
        LiveCores& live = live_cores();
        std::lock_guard lock(live.mutex);
        std::erase_if(live.cores, [this](const LiveCores::Core& c) { return c.number == number_; });
    }
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
}

double SimCore::now() const {
    return engine_.time().real_time();
}

bool SimCore::draw_fill() {
    return random_.unit() < options_.behaviour.fill;
}

std::string SimCore::next_ad_id() {
    return network_ + "-" + std::to_string(next_ad_++);
}

std::function<void()> SimCore::guarded(std::function<void()> callback) {
    return [weak = weak_from_this(), callback = std::move(callback)] {
        auto core = weak.lock();
        if (!core) {
            return;
        }
        try {
            callback();
        } catch (const std::exception& e) {
            core->log_line(core->network_ + " SDK: a callback failed: " + e.what());
        } catch (...) {
            core->log_line(core->network_ + " SDK: a callback failed with an unknown error");
        }
    };
}

void SimCore::post(std::function<void()> callback) {
    queue_.post(guarded(std::move(callback)));
}

void SimCore::deliver(double delay_seconds, std::function<void()> callback) {
    if (scripted()) {
        post(std::move(callback));
        return;
    }
    auto work = guarded(std::move(callback));
    std::lock_guard lock(mutex_);
    timeline_.emplace(std::make_pair(now() + delay_seconds, order_++), std::move(work));
    earliest_due_.store(timeline_.begin()->first.first);
}

void SimCore::deliver_load(std::function<void(bool filled)> land) {
    if (scripted()) {
        return;
    }
    const bool filled = draw_fill();
    deliver(options_.behaviour.load_seconds, [land = std::move(land), filled] { land(filled); });
}

void SimCore::deliver_expiry(std::function<void()> expire) {
    if (!scripted()) {
        deliver(options_.behaviour.expire_seconds, std::move(expire));
    }
}

void SimCore::deliver_show(std::function<void()> open, std::function<void()> reward,
                           std::function<void()> end) {
    if (scripted()) {
        return;
    }
    const double seconds = options_.behaviour.show_seconds;
    deliver(0.0, std::move(open));
    if (reward) {
        deliver(seconds, std::move(reward));
    }
    deliver(seconds, std::move(end));
}

void SimCore::record(std::string op, std::map<std::string, std::string> args) {
    calls_.push_back(SdkCall{std::move(op), std::move(args)});
}

void SimCore::log_line(const std::string& line) {
    engine_.log().write(line);
}

void SimCore::start_worker() {
    worker_ = std::thread([this] { worker_loop(); });
    post_pump();
}

void SimCore::post_pump() {
    queue_.post([number = number_] {
        LiveCores& live = live_cores();
        std::lock_guard lock(live.mutex);
        if (SimCore* core = find_live(live, number)) {
            core->pump();
        }
    });
}

void SimCore::pump() {
    const double frame_now = now();
    // Nothing due (the usual frame): no handshake, not even the lock.
    if (earliest_due_.load() <= frame_now) {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable()) {
            post_due(frame_now);
        } else if (!timeline_.empty() && timeline_.begin()->first.first <= frame_now) {
            published_now_ = frame_now;
            const std::uint64_t wanted = ++generation_;
            wake_.notify_all();
            wake_.wait(lock, [&] { return acknowledged_ == wanted; });
        }
    }
    // Posted while the queue drains, so the pump runs again at the next frame's drain.
    post_pump();
}

void SimCore::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != acknowledged_; });
        if (stop_) {
            return;
        }
        post_due(published_now_);
        acknowledged_ = generation_;
        wake_.notify_all();
    }
}

void SimCore::post_due(double now) {
    while (!timeline_.empty() && timeline_.begin()->first.first <= now) {
        auto node = timeline_.extract(timeline_.begin());
        queue_.post(std::move(node.mapped()));
    }
    earliest_due_.store(timeline_.empty() ? kNothingDue : timeline_.begin()->first.first);
}

}  // namespace convoy
