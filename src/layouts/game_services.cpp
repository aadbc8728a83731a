/*
 * Fills the engine's service registry for a run, handing over ownership of each service set here.
 * The ad networks share one recipe, realistic, which combines a network's configured behaviour
 * with a random seed of its own; analytics and the ad journal write under the same data directory.
 */
#include "layouts/game_services.h"

#include <memory>

#include "layouts/content/config_content.h"
#include "platform/ad_sdks/ad_journal.h"
#include "platform/ad_sdks/adcolony_sdk.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/ad_sdks/applovin_sdk.h"
#include "platform/ad_sdks/chartboost_sdk.h"
#include "platform/ad_sdks/simulation_config.h"
#include "platform/ad_sdks/unity_ads_sdk.h"
#include "platform/engine/engine.h"
#include "platform/net/analytics.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_client.h"
#include "platform/net/store_review.h"
#include "platform/physics/physics_world.h"

namespace convoy {

void install_game_services(Engine& engine, const ConfigContent& config, const std::filesystem::path& data_dir,
                           std::uint64_t seed) {
    PhysicsWorld::install(engine);
    const SimulationConfig& sim = config.simulation;
    // Each network draws from its own source, so one network's calls never shift another's
    // outcomes.
    auto realistic = [seed](const NetworkSimulation& behaviour, std::uint64_t salt) {
        // The large factor keeps the seeds of neighbouring runs apart: seed 7 gives 7000022 to
        // 7000026 for salts 1 to 5, and seed 8 starts at 8000025. Salts must stay distinct, or two
        // networks would draw the same sequence. Overflow simply wraps, as the arithmetic is
        // unsigned.
        return SimOptions{SimMode::kRealistic, behaviour, seed * 1000003ULL + salt};
    };
    ServiceRegistry& services = engine.services();
    services.set(std::make_unique<AdmobSdk>(engine, realistic(sim.admob, 1)));
    services.set(std::make_unique<UnityAdsSdk>(engine, realistic(sim.unity, 2)));
    services.set(std::make_unique<AppLovinSdk>(engine, realistic(sim.applovin, 3)));
    services.set(std::make_unique<ChartboostSdk>(engine, realistic(sim.chartboost, 4)));
    services.set(std::make_unique<AdColonySdk>(engine, realistic(sim.adcolony, 5)));
    services.set(std::make_unique<Analytics>(data_dir, engine.log()));
    services.set(std::make_unique<AdJournal>(data_dir, engine.log()));
    services.set(std::make_unique<AdPriceList>(sim));
    services.set(std::make_unique<StoreReview>(engine.main_thread(), false));
    services.set(std::make_unique<HttpClient>(engine.main_thread()));
    services.set(std::make_unique<Connectivity>());
}

}  // namespace convoy
