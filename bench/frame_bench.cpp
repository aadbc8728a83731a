// What a frame of the shipped game costs, against what its physics costs: one program, so
// that the ratios below come from one run.
//
//  1. BM_LevelFrame/V: a headless frame of the shipped level 5 screen, vehicle V (0 the Oil
//     Tanker .. 4 the Cargo Truck and its trailer) driven round the course by the autoplay's
//     computer driver.
//  2. BM_BareBulletFrame/V: the same world built directly on Bullet (bullet_floor.h) from
//     vehicle V's running level, stepped at 1/60 s with the wheel controls recorded from
//     that run: the floor.
//  3. The scaling table: the level frame with N = 10 .. 10000 extra static boxes, far-away
//     trigger zones, or components on inactive objects; the floor with N static boxes. And
//     10,000 static boxes near the course (within a kilometre of the vehicle all the way,
//     so in Bullet's world, but out of its reach), on the level and on the floor, the floor
//     with Bullet's bounds update of every object at every step and without it.
//  4. BM_LevelAllocations/L/V: heap allocations per frame over the rest of level L with
//     vehicle V after its first second, counted by this program's own allocation hook.
//  5. BM_Level1Autoplay: the headless autoplay of level 1 from a first start, as the
//     executable runs it, in times real time.
//  6. BM_LevelStart/L: the start of level L as a restart makes it, headless: the level screen
//     built from the content, then its first frame (the level's land activated and put into
//     the physics world). The window's own start adds the first drawing (level_start.sh).
// After the runs, main prints the ratios against the targets.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run.h"
#include "bullet_floor.h"
#include "game/menus/screen_flow.h"
#include "platform/engine/component.h"
#include "platform/physics/collider.h"
#include "shipped_level.h"

// --- The allocation hook: every malloc family call of the counting thread. ------------
// With CONVOY_BENCH_ALLOC_TRACE set, BM_LevelAllocations also prints where the counted
// allocations come from (the most frequent call stacks, by address; `addr2line -f -C -e
// frame_bench` names them).
namespace {
__thread bool t_counting = false;
unsigned long long g_allocations = 0;

constexpr int kTraceDepth = 14;
constexpr std::size_t kTraceRecords = 1 << 14;
struct TraceRecord {
    void* frames[kTraceDepth] = {};
    int depth = 0;
};
TraceRecord g_traces[kTraceRecords];
std::size_t g_traced = 0;
bool g_tracing = false;
__thread bool t_in_trace = false;

void count_allocation() {
    ++g_allocations;
    if (g_tracing && !t_in_trace && g_traced < kTraceRecords) {
        t_in_trace = true;
        TraceRecord& r = g_traces[g_traced++];
        r.depth = backtrace(r.frames, kTraceDepth);
        t_in_trace = false;
    }
}

void print_traces() {
    std::map<std::vector<void*>, int> by_stack;
    for (std::size_t i = 0; i < g_traced; ++i) {
        // The hook's own frames first: left out.
        const TraceRecord& r = g_traces[i];
        by_stack[std::vector<void*>(r.frames + std::min(2, r.depth), r.frames + r.depth)]++;
    }
    std::vector<std::pair<int, std::vector<void*>>> sorted;
    for (const auto& [stack, n] : by_stack) {
        sorted.emplace_back(n, stack);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < std::min<std::size_t>(sorted.size(), 60); ++i) {
        std::fprintf(stderr, "--- %d allocations from:\n", sorted[i].first);
        backtrace_symbols_fd(sorted[i].second.data(), static_cast<int>(sorted[i].second.size()), 2);
    }
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);                           // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t count, std::size_t size);        // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* p, std::size_t size);                 // NOLINT(bugprone-reserved-identifier)
void* __libc_memalign(std::size_t alignment, std::size_t size);  // NOLINT(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
    if (t_counting) {
        count_allocation();
    }
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (t_counting) {
        count_allocation();
    }
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    if (t_counting) {
        count_allocation();
    }
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    if (t_counting) {
        count_allocation();
    }
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (t_counting) {
        count_allocation();
    }
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
}

namespace {

using namespace convoy;         // NOLINT(google-build-using-namespace): a bench file
using namespace convoy::bench;  // NOLINT(google-build-using-namespace)

constexpr int kFrames = 3000;  // 50 s of the level per repetition
constexpr int kRepetitions = 5;

// A component that does nothing but be there.
class Idle final : public Component {
public:
    void update() override { ++updates; }
    long updates = 0;
};

// Far from the course (which lies within a few hundred metres of the origin).
glm::vec3 far_spot(int i) {
    return {4000.0F + 5.0F * static_cast<float>(i % 100), 1.0F, 4000.0F + 5.0F * static_cast<float>(i / 100)};
}

// Near the course but out of every vehicle's reach: a 500 m square grid 500 m above the
// middle of the land, within a kilometre of every moving body all the time.
glm::vec3 near_spot(int i) {
    return {-250.0F + 5.0F * static_cast<float>(i % 100), 500.0F,
            -250.0F + 5.0F * static_cast<float>(i / 100)};
}

enum class Extra { kNone, kStaticBoxes, kFarZones, kInactiveComponents, kNearStaticBoxes };

constexpr int kCargoTruck = 4;
constexpr int kVehicles = 5;
constexpr const char* kVehicleNames[kVehicles] = {"Oil Tanker", "6x6 Carrier", "Humvee", "Jeep",
                                                  "Cargo Truck"};

LevelChoice level5(Extra extra, int n, int vehicle = kCargoTruck) {
    LevelChoice choice;
    choice.vehicle = vehicle;
    choice.extras = [extra, n](Engine& engine) {
        if (extra == Extra::kNone) {
            return;
        }
        SceneObject& holder = engine.create_object("bench extras");
        if (extra == Extra::kInactiveComponents) {
            holder.set_active(false);
        }
        for (int i = 0; i < n; ++i) {
            SceneObject& o = holder.create_child("extra " + std::to_string(i));
            o.set_position(extra == Extra::kNearStaticBoxes ? near_spot(i) : far_spot(i));
            switch (extra) {
                case Extra::kStaticBoxes:
                case Extra::kNearStaticBoxes:
                    o.add_component<BoxCollider>(glm::vec3(2.0F));
                    break;
                case Extra::kFarZones:
                    o.add_component<BoxCollider>(glm::vec3(4.0F), true);
                    break;
                case Extra::kInactiveComponents:
                    o.add_component<Idle>();
                    break;
                case Extra::kNone:
                    break;
            }
        }
    };
    return choice;
}

void run_level_frames(benchmark::State& state, Extra extra, int vehicle = kCargoTruck) {
    ShippedLevel level(level5(extra, static_cast<int>(state.range(0)), vehicle));
    for (auto _ : state) {
        level.frame();
    }
    if (level.ended()) {
        state.SkipWithError("the level ended inside the timed frames");
    }
}

void BM_LevelFrame(benchmark::State& state) {
    ShippedLevel level(level5(Extra::kNone, 0, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        level.frame();
    }
    if (level.ended()) {
        state.SkipWithError("the level ended inside the timed frames");
    }
}
BENCHMARK(BM_LevelFrame)
    ->DenseRange(0, kVehicles - 1)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_LevelFrameStaticBoxes(benchmark::State& state) {
    run_level_frames(state, Extra::kStaticBoxes);
}
void BM_LevelFrameFarZones(benchmark::State& state) {
    run_level_frames(state, Extra::kFarZones);
}
void BM_LevelFrameInactiveComponents(benchmark::State& state) {
    run_level_frames(state, Extra::kInactiveComponents);
}

void run_floor(benchmark::State& state, Extra extra, int boxes, int vehicle = kCargoTruck,
               bool update_all_bounds = true) {
    ShippedLevel level(level5(boxes > 0 ? extra : Extra::kNone, boxes, vehicle));
    BulletFloor floor(level.engine(), update_all_bounds);
    std::vector<FrameControls> recorded;
    for (int i = 0; i < kFrames; ++i) {
        level.frame();
        recorded.push_back(record_controls(level.engine()));
    }
    std::size_t frame = 0;
    for (auto _ : state) {
        floor.step(recorded[frame % recorded.size()]);
        ++frame;
    }
    state.counters["objects"] = static_cast<double>(floor.objects());
}

void BM_BareBulletFrame(benchmark::State& state) {
    run_floor(state, Extra::kNone, 0, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BareBulletFrame)
    ->DenseRange(0, kVehicles - 1)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_BareBulletFrameStaticBoxes(benchmark::State& state) {
    run_floor(state, Extra::kStaticBoxes, static_cast<int>(state.range(0)));
}

// 10,000 boxes near the course: in Bullet's world all the time.
constexpr int kNearBoxes = 10000;
void BM_LevelFrameNearStaticBoxes(benchmark::State& state) {
    run_level_frames(state, Extra::kNearStaticBoxes);
}
BENCHMARK(BM_LevelFrameNearStaticBoxes)
    ->Arg(kNearBoxes)
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// Argument 2: 1 with Bullet's bounds update of every object at every step (its default),
// 0 with only the active objects' bounds updated.
void BM_BareBulletFrameNearStaticBoxes(benchmark::State& state) {
    run_floor(state, Extra::kNearStaticBoxes, static_cast<int>(state.range(0)), kCargoTruck,
              state.range(1) != 0);
}
BENCHMARK(BM_BareBulletFrameNearStaticBoxes)
    ->Args({kNearBoxes, 1})
    ->Args({kNearBoxes, 0})
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

#define SCALING(bm)           \
    BENCHMARK(bm)             \
        ->Arg(10)             \
        ->Arg(100)            \
        ->Arg(1000)           \
        ->Arg(10000)          \
        ->Iterations(kFrames) \
        ->Repetitions(3)      \
        ->ReportAggregatesOnly(true)
SCALING(BM_LevelFrameStaticBoxes);
SCALING(BM_LevelFrameFarZones);
SCALING(BM_LevelFrameInactiveComponents);
SCALING(BM_BareBulletFrameStaticBoxes);
#undef SCALING

void BM_LevelAllocations(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LevelChoice choice;
        choice.level = static_cast<int>(state.range(0));
        choice.vehicle = static_cast<int>(state.range(1));
        ShippedLevel level(choice);
        state.ResumeTiming();
        long frames = 0;
        g_allocations = 0;
        g_traced = 0;
        g_tracing = std::getenv("CONVOY_BENCH_ALLOC_TRACE") != nullptr;
        if (g_tracing) {
            void* warm[2];
            backtrace(warm, 2);  // its first call loads the unwinder, which allocates
        }
        t_counting = true;
        while (!level.ended() && frames < 20000) {
            level.frame();
            ++frames;
        }
        t_counting = false;
        if (g_tracing) {
            print_traces();
        }
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["allocations"] = static_cast<double>(g_allocations);
        state.counters["allocations_per_frame"] =
            static_cast<double>(g_allocations) / static_cast<double>(frames);
    }
}
BENCHMARK(BM_LevelAllocations)
    ->ArgsProduct({{1, 5, 9}, benchmark::CreateDenseRange(0, kVehicles - 1, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Level1Autoplay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = (std::filesystem::temp_directory_path() / "convoy-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) {
            state.SkipWithError("no temporary data directory");
            return;
        }
        AppOptions options;
        options.headless = true;
        options.autoplay = AutoplayMode::kDrive;
        options.data_dir = dir;
        options.log_file = dir + "/log.txt";
        std::ostringstream out;
        std::ostringstream err;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        const int code = run_game(options, out, err);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        const nlohmann::json summary = nlohmann::json::parse(out.str(), nullptr, false);
        if (code != 0 || summary.is_discarded() || summary.value("result", "") != "win") {
            state.SkipWithError("the level 1 autoplay did not win");
            return;
        }
        const double frames = summary["frames"].get<double>();
        state.counters["frames"] = frames;
        state.counters["x_real_time"] = frames / options.fps / wall;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Level1Autoplay)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelStart(benchmark::State& state) {
    LevelChoice choice;
    choice.level = static_cast<int>(state.range(0));
    ShippedLevel level(choice);
    for (auto _ : state) {
        level.engine().load_screen_now(screen_index::kLevelScreen);
        level.engine().run_frame();
    }
}
BENCHMARK(BM_LevelStart)->DenseRange(1, 9)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps every run's CPU time per iteration and counters, for the ratios.
class Keeper final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> runs;
    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& r : report) {
            runs[r.benchmark_name()] = r;
        }
        ConsoleReporter::ReportRuns(report);
    }
    [[nodiscard]] double cpu(const std::string& name) const {
        auto it = runs.find(name);
        return it == runs.end() ? 0.0 : it->second.GetAdjustedCPUTime();
    }
    [[nodiscard]] double counter(const std::string& name, const std::string& key) const {
        auto it = runs.find(name);
        if (it == runs.end() || it->second.counters.count(key) == 0) {
            return 0.0;
        }
        return it->second.counters.at(key).value;
    }
};

void print_ratios(const Keeper& k) {
    const auto five = [](const std::string& name) { return name + "/iterations:3000/repeats:5_median"; };
    const auto three = [](const std::string& name) { return name + "/iterations:3000/repeats:3_median"; };
    const double level = k.cpu(five("BM_LevelFrame/4"));
    const double floor = k.cpu(five("BM_BareBulletFrame/4"));
    std::printf("\nRatios (CPU time, medians)\n");
    for (int v = 0; v < kVehicles; ++v) {
        const double lv = k.cpu(five("BM_LevelFrame/" + std::to_string(v)));
        const double fv = k.cpu(five("BM_BareBulletFrame/" + std::to_string(v)));
        if (lv > 0 && fv > 0) {
            std::printf("  level frame / bare-Bullet frame, %s: %.2f (goal <= 1.3)\n", kVehicleNames[v],
                        lv / fv);
        }
    }
    for (const char* bm :
         {"BM_LevelFrameStaticBoxes", "BM_LevelFrameFarZones", "BM_LevelFrameInactiveComponents"}) {
        for (int n : {10, 100, 1000, 10000}) {
            const double t = k.cpu(three(std::string(bm) + "/" + std::to_string(n)));
            if (t > 0 && level > 0) {
                std::printf("  %s N=%d: %+.1f %% on the level frame\n", bm, n, 100.0 * (t / level - 1.0));
            }
        }
    }
    for (int n : {10, 100, 1000, 10000}) {
        const double t = k.cpu(three("BM_BareBulletFrameStaticBoxes/" + std::to_string(n)));
        if (t > 0 && floor > 0) {
            std::printf("  bare Bullet with N=%d static boxes: %+.1f %% on the bare-Bullet frame\n", n,
                        100.0 * (t / floor - 1.0));
        }
    }
    const std::string near = std::to_string(kNearBoxes);
    const double near_level = k.cpu(three("BM_LevelFrameNearStaticBoxes/" + near));
    if (near_level > 0 && level > 0) {
        std::printf(
            "  level frame with %d static boxes near the course: x%.2f the level frame (goal <= x3)\n",
            kNearBoxes, near_level / level);
    }
    for (int all : {1, 0}) {
        const double t =
            k.cpu(three("BM_BareBulletFrameNearStaticBoxes/" + near + "/" + std::to_string(all)));
        if (t > 0 && floor > 0) {
            std::printf(
                "  bare Bullet with %d static boxes near the course, %s: x%.2f the bare-Bullet frame\n",
                kNearBoxes, all != 0 ? "every object's bounds updated" : "only active objects' bounds",
                t / floor);
        }
    }
    for (int l : {1, 5, 9}) {
        for (int v = 0; v < kVehicles; ++v) {
            const double per_frame = k.counter(
                "BM_LevelAllocations/" + std::to_string(l) + "/" + std::to_string(v) + "/iterations:1",
                "allocations_per_frame");
            if (k.runs.count("BM_LevelAllocations/" + std::to_string(l) + "/" + std::to_string(v) +
                             "/iterations:1") != 0) {
                std::printf("  heap allocations per frame, level %d, %s: %.3f (goal <= 0.1)\n", l,
                            kVehicleNames[v], per_frame);
            }
        }
    }
    const double speed =
        k.counter("BM_Level1Autoplay/iterations:1/repeats:3/real_time_median", "x_real_time");
    if (speed > 0) {
        std::printf("  headless level-1 autoplay: %.0fx real time (target >= 1000x)\n", speed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    print_ratios(keeper);
    benchmark::Shutdown();
    return 0;
}
