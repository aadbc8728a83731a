// The worlds made for the shipped levels: land that differs by theme, and the same land from
// the same content. (The courses' rules on the land are checked by the level design test.)
#include "layouts/land/level_world.h"

#include <cmath>
#include <set>
#include <string>

#include <glm/trigonometric.hpp>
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

// Every piece of scenery of every level stands on the ground under it: the lowest ground
// under its footprint's corners and middle is where it stands (level 8's hills carry wrecks).
TEST(LevelWorld, NoSceneryFloatsAboveTheGroundUnderItsFootprint) {
    for (int level = 1; level < kLevelCount; ++level) {
        const LevelWorld world = build_level_world(content().levels.at(static_cast<std::size_t>(level)));
        for (const SceneryItem& item : world.scenery) {
            const SceneryFootprint f = scenery_footprint(item.kind);
            const float c = std::cos(glm::radians(item.yaw_degrees));
            const float s = std::sin(glm::radians(item.yaw_degrees));
            for (const glm::vec2 local : {f.lo, f.hi, glm::vec2{f.lo.x, f.hi.y}, glm::vec2{f.hi.x, f.lo.y}}) {
                const glm::vec2 p = local * item.scale;
                const float ground = world.ground->height_at(item.position.x + p.x * c + p.y * s,
                                                             item.position.z - p.x * s + p.y * c);
                ASSERT_GE(ground, item.position.y - 1e-3F)
                    << "level " << level << ": a piece of kind " << static_cast<int>(item.kind) << " at "
                    << item.position.x << "," << item.position.z << " floats " << item.position.y - ground
                    << " m above a corner";
            }
        }
    }
}

}  // namespace
}  // namespace convoy
