/*
 * Registers the builders of the game's screens, which run only when a screen is loaded. The
 * builders that need content or configuration hold the shared setup by value, so it lives as long
 * as the screen list keeps them.
 */
#include "layouts/game_screens.h"

#include <string>
#include <utility>

#include "layouts/ad_test_panel_layout.h"
#include "layouts/level_screen_layout.h"
#include "layouts/menu_layouts.h"
#include "layouts/settings_layout.h"
#include "layouts/start_up_layout.h"
#include "platform/engine/engine.h"

namespace convoy {

namespace {
// The more-games link of the level selection: the ad layer's moreAppsLink setting.
std::string more_games_link(const ConfigContent& config) {
    // A missing setting and one that is not a string both give an empty link.
    auto it = config.ads_manager.find("moreAppsLink");
    return it != config.ads_manager.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// Ten levels give nine slots; the empty case is split off because it would otherwise give -1.
int level_slot_count(const GameContent& content) {
    // Level 0 is reached only with a stored "levelno" of 0; the slots are levels 1 and up.
    return content.levels.empty() ? 0 : static_cast<int>(content.levels.size()) - 1;
}

void add_game_screens(Engine& engine, std::shared_ptr<const GameSetup> setup) {
    register_ad_layer_template(engine, setup->config);
    ScreenList& screens = engine.screens();
    // The order of these calls fixes the screen numbers, and kSettingsScreen must match the place
    // of the last one, so a screen inserted earlier shifts those after it.
    screens.add("start-up", [setup](Engine& e) { build_start_up(e, setup->config, setup->after_start_up); });
    screens.add("main menu", [](Engine& e) { build_main_menu(e); });
    screens.add("mode selection", [](Engine& e) { build_mode_selection(e); });
    screens.add("level selection", [setup](Engine& e) {
        build_level_selection(e, level_slot_count(setup->content), more_games_link(setup->config));
    });
    screens.add("vehicle selection",
                [setup](Engine& e) { build_vehicle_selection(e, setup->content.vehicles); });
    screens.add("level", [setup](Engine& e) { build_level_screen(e, setup->content); });
    screens.add("ad test panel", build_ad_test_panel);
    screens.add("settings", build_settings_screen);
}

}  // namespace convoy
