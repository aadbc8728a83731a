// Cost of the engine's frame loop itself: N components that each update and keep one
// sequence waiting, with no physics and no rendering.
#include <benchmark/benchmark.h>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace {

class Ticker final : public convoy::Component {
public:
    void start() override { start_sequence(loop()); }
    void update() override { ++updates_; }

private:
    convoy::TimedSequence loop() {
        for (;;) {
            co_await convoy::wait_seconds(0.05);
            ++steps_;
        }
    }
    long updates_ = 0;
    long steps_ = 0;
};

void BM_EngineFrame(benchmark::State& state) {
    convoy::Engine engine;
    engine.log().set_sink(nullptr);
    for (int i = 0; i < state.range(0); ++i) {
        engine.create_object("ticker").add_component<Ticker>();
    }
    engine.run_frame();
    for (auto _ : state) {
        engine.run_frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineFrame)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
