// The worlds made for the shipped levels: land that differs by theme, and the same land from
// the same content. (The courses' rules on the land are checked by the level design test.)
#include "layouts/land/level_world.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "layouts/content/content_loader.h"

namespace convoy {
namespace {

const GameContent& content() {
    static const ContentLoad load = load_content(default_assets_dir());
    return load.content;
}

TEST(LevelWorld, PlayableLevelsSpanFiveThemesAndTheSameContentMakesTheSameWorld) {
    std::set<WorldTheme> themes;
    for (int level = 1; level < kLevelCount; ++level) {
        themes.insert(content().levels.at(static_cast<std::size_t>(level)).world.theme);
    }
    EXPECT_GE(themes.size(), 5U);
    const LevelWorld first = build_level_world(content().levels.at(3));
    const LevelWorld again = build_level_world(content().levels.at(3));
    EXPECT_EQ(again.ground->heights, first.ground->heights);
    EXPECT_EQ(again.scenery.size(), first.scenery.size());
    LevelContent reseeded = content().levels.at(3);
    reseeded.world.seed += 1;
    EXPECT_NE(build_level_world(reseeded).ground->heights, first.ground->heights);
}

}  // namespace
}  // namespace convoy
