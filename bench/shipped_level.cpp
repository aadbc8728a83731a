/*
 * Runs the whole game in-process on an in-memory preference store and a temporary data directory,
 * so a level can be stepped frame by frame. The constructor does the setup: it loads the content,
 * seeds the preferences, builds the engine and steps the autoplay until a computer-driven vehicle
 * is on the level screen, or throws. After that the caller steps with frame() and asks ended(),
 * which reads the autoplay's result.
 */
#include "shipped_level.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "game/level/stored_progress.h"
#include "game/menus/screen_flow.h"
#include "layouts/content/content_loader.h"
#include "layouts/game_screens.h"
#include "layouts/game_services.h"
#include "platform/storage/preference_store.h"
#include "platform/vehicle/computer_driver.h"

namespace convoy::bench {

namespace {

std::filesystem::path make_data_dir() {
    // mkdtemp writes the chosen name over the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "convoy-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary data directory");
    }
    return pattern;
}

bool driving(Engine& engine) {
    if (engine.screens().current() != screen_index::kLevelScreen) {
        return false;
    }
    const SceneObject* vehicle = engine.find_with_tag("Vehicle");
    const auto* driver = vehicle != nullptr ? vehicle->get_component<ComputerDriver>() : nullptr;
    return driver != nullptr && driver->enabled();
}

}  // namespace

ShippedLevel::ShippedLevel(const LevelChoice& choice)
    : data_dir_(make_data_dir()),
      autoplay_(AutoplaySettings{AutoplayMode::kDrive, true, choice.level, choice.vehicle}) {
    auto setup = std::make_shared<GameSetup>();
    const std::filesystem::path assets = default_assets_dir();
    ContentLoad content = load_content(assets);
    ConfigLoad config = load_config(assets / "config" / "default.json");
    if (!content.ok() || !config.ok()) {
        throw std::runtime_error("the shipped content or configuration cannot be read");
    }
    setup->content = std::move(content.content);
    setup->config = std::move(config.config);

    // Level and vehicle repeat what the autoplay was given, so the stored progress agrees with its
    // choice.
    std::map<std::string, std::int32_t> prefs{{progress::kGdprPolicy, 1},
                                              {progress::kUnlockLevelNo, 10},
                                              {progress::kLevelNo, choice.level},
                                              {progress::kVehicle, choice.vehicle}};
    const int vehicles = static_cast<int>(setup->content.vehicles.size());
    // Vehicle 0 gets no lock key: with five vehicles the keys are those of 1 to 4.
    for (int v = 1; v < vehicles; ++v) {
        prefs[progress::vehicle_lock_key(v)] = 1;
    }
    EngineOptions options;
    options.seed = choice.seed;
    options.preferences = std::make_unique<MemoryPreferenceStore>(prefs);
    engine_ = std::make_unique<Engine>(std::move(options));
    engine_->log().set_sink(nullptr);
    install_game_services(*engine_, setup->config, data_dir_, choice.seed);
    add_game_screens(*engine_, setup);
    engine_->load_screen_now(0);
    // Through the menus (two minutes of frames at most) to the level, driving.
    for (int i = 0; i < 120 * 60 && !driving(*engine_); ++i) {
        frame();
    }
    // The loop also ends when its 7200 frames run out, so the state is tested again.
    if (!driving(*engine_)) {
        throw std::runtime_error("the autoplay did not reach the level screen");
    }
    if (choice.extras) {
        choice.extras(*engine_);
    }
    // The level's first second: start-up work and the first checkpoint checks.
    for (int i = 0; i < 60; ++i) {
        frame();
    }
}

ShippedLevel::~ShippedLevel() {
    // The engine goes first, since its services were given this directory. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
}

void ShippedLevel::frame() {
    autoplay_.before_frame(*engine_);
    engine_->run_frame();
}

bool ShippedLevel::ended() const {
    return autoplay_.result().has_value();
}

}  // namespace convoy::bench
