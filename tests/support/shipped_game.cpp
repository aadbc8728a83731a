/*
 * Loads the shipped content and config into one shared setup and passes that same setup to the
 * screens and back to the caller.
 */
#include "support/shipped_game.h"

#include <gtest/gtest.h>

#include "layouts/game_services.h"
#include "support/test_engine.h"

namespace convoy::testing {

std::shared_ptr<GameSetup> shipped_setup() {
    auto setup = std::make_shared<GameSetup>();
    ContentLoad content = load_content(default_assets_dir());
    // EXPECT records a failure without stopping, so a setup is returned even then; the empty()
    // check keeps front() off an empty list.
    EXPECT_TRUE(content.ok()) << (content.problems.empty() ? "" : content.problems.front());
    setup->content = content.content;
    ConfigLoad config = load_config(default_assets_dir() / "config" / "default.json");
    EXPECT_TRUE(config.ok());
    setup->config = config.config;
    return setup;
}

std::shared_ptr<GameSetup> install_shipped_game(TestEngine& t) {
    auto setup = shipped_setup();
    install_game_services(t.engine(), setup->config, t.data_dir(), 1);
    add_game_screens(t.engine(), setup);
    return setup;
}

}  // namespace convoy::testing
