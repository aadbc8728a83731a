#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace convoy {

// What a simulated network pays per thousand shows of each format, in US dollars (eCPM).
struct AdPrices {
    double banner = 0.5;
    double mrec = 1.5;
    double interstitial = 8.0;
    double rewarded = 12.0;
    double native = 2.0;
    // The price of a format by its journal name ("banner", "mrec", "interstitial",
    // "rewarded", "native"); 0 for another name.
    [[nodiscard]] double of(std::string_view format) const;
};

// How a simulated ad network behaves in realistic mode: one network's entry of the
// configuration's "simulation" block.
struct NetworkSimulation {
    double fill = 0.9;          // chance (0..1) that a load fills
    double load_seconds = 1.0;  // real seconds from a load (or a start) to its outcome
    double show_seconds = 5.0;  // real seconds a shown full-screen ad stays on screen
    // Real seconds a loaded full-screen ad (interstitial, rewarded) stays valid; after that
    // the network drops it (it is no longer ready) as the networks' own SDKs do.
    double expire_seconds = 3600.0;
    // What its shows earn ("ecpm": {"banner": 0.5, ...}).
    AdPrices ecpm{};
};

// The networks' own expiry of a loaded full-screen ad, the defaults of each entry.
inline constexpr double kAdmobExpireSeconds = 3600.0;        // one hour
inline constexpr double kUnityExpireSeconds = 3600.0;        // one hour
inline constexpr double kAppLovinExpireSeconds = 14400.0;    // four hours
inline constexpr double kChartboostExpireSeconds = 86400.0;  // a day
inline constexpr double kAdColonyExpireSeconds = 3600.0;     // one hour

// The "simulation" block: one entry per network.
// The prices are of the order that mediation dashboards show for a game's traffic; a
// format a network does not serve is priced all the same (never paid).
struct SimulationConfig {
    NetworkSimulation admob{0.9, 1.0, 5.0, kAdmobExpireSeconds, {0.6, 1.8, 9.0, 14.0, 2.5}};
    NetworkSimulation unity{0.9, 1.0, 5.0, kUnityExpireSeconds, {0.4, 1.2, 7.5, 12.0, 2.0}};
    NetworkSimulation applovin{0.9, 1.0, 5.0, kAppLovinExpireSeconds, {0.5, 1.6, 8.5, 13.0, 2.0}};
    NetworkSimulation chartboost{0.9, 1.0, 5.0, kChartboostExpireSeconds, {0.3, 1.0, 6.0, 10.0, 1.5}};
    NetworkSimulation adcolony{0.9, 1.0, 5.0, kAdColonyExpireSeconds, {0.3, 1.0, 6.5, 11.0, 1.5}};

    // A network's entry by its journal name ("admob", ...); null for another name.
    [[nodiscard]] const NetworkSimulation* find(std::string_view network) const;
};

// The prices of the run's simulated networks, as an engine service the ad layer reads when it
// journals a show's revenue (without one it uses SimulationConfig's defaults).
class AdPriceList {
public:
    explicit AdPriceList(SimulationConfig config) : config_(config) {}
    // US dollars per thousand shows of `format` on `network`; 0 for an unknown name.
    [[nodiscard]] double ecpm(std::string_view network, std::string_view format) const;

private:
    SimulationConfig config_;
};

// Reads the "simulation" block ({"admob": {"fill": 0.8, "ecpm": {"banner": 0.5}}, ...}). Every key is
// optional; a missing one keeps its default. Unknown keys, wrong types and values out of
// range are errors: the result is empty and `error` names the key, e.g.
// "simulation.unity.fill: must be a number from 0 to 1".
[[nodiscard]] std::optional<SimulationConfig> parse_simulation_config(const nlohmann::json& block,
                                                                      std::string& error);

// Scripted: the test decides every outcome and callbacks arrive on the next drain of the
// main-thread queue. Realistic: outcomes drawn from the seeded source, timed by the
// NetworkSimulation, delivered from the SDK's worker thread.
enum class SimMode { kScripted, kRealistic };

// Who hands a realistic SDK's due callbacks to the main-thread queue: the SDK's own worker
// thread, as a phone SDK's callbacks arrive, or the SDK's pump on the main thread itself (the
// web build, which runs without threads). Either way the callbacks run in the same order at
// the same frames.
enum class SimDelivery { kWorkerThread, kMainLoop };

#ifdef __EMSCRIPTEN__
inline constexpr SimDelivery kDefaultSimDelivery = SimDelivery::kMainLoop;
#else
inline constexpr SimDelivery kDefaultSimDelivery = SimDelivery::kWorkerThread;
#endif

// What each simulated SDK is built with.
struct SimOptions {
    SimMode mode = SimMode::kScripted;
    NetworkSimulation behaviour;
    // Seed of the SDK's own random source (realistic mode). The same seed and the same
    // calls at the same frames give the same outcomes at the same frames.
    std::uint64_t seed = 1;
    // Realistic mode only: what drains the timeline.
    SimDelivery delivery = kDefaultSimDelivery;
};

}  // namespace convoy
