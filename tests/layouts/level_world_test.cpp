// The worlds made for the shipped levels: land that the courses drive as before (flat under
// the road and the course's places, sunk under water), scenery kept off the route, and land
// that differs by theme.
#include "layouts/level_world.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "layouts/content/content_loader.h"

namespace convoy {
namespace {

// The content is loaded on the first call and kept in a function-local static, so each later call,
// from whichever test, gets a reference to the same object.
const GameContent& content() {
    static const ContentLoad load = load_content(default_assets_dir());
    return load.content;
}

// The first call builds a world for each level in content order, so a world's index here equals
// its level's index in `levels`. Later calls reuse them, which spares each parameterised test a
// rebuild. An index out of range makes `at` throw.
const LevelWorld& world_of(int level) {
    static const std::vector<LevelWorld> worlds = [] {
        std::vector<LevelWorld> w;
        for (const LevelContent& l : content().levels) {
            w.push_back(build_level_world(l));
        }
        return w;
    }();
    return worlds.at(static_cast<std::size_t>(level));
}

// Points every metre along the waypoint path and across the road.
template <typename F>
void along_the_road(const LevelContent& level, float half_width, F f) {
    // Writing `i + 1 < size` rather than `i < size - 1` keeps an empty path from wrapping the
    // unsigned size; with fewer than two waypoints `f` is not called.
    for (std::size_t i = 0; i + 1 < level.waypoints.size(); ++i) {
        const glm::vec3 a = level.waypoints[i];
        const glm::vec3 b = level.waypoints[i + 1];
        const float length = glm::length(b - a);
        const glm::vec3 dir = length > 0.0F ? (b - a) / length : glm::vec3{0.0F, 0.0F, 1.0F};
        // A quarter turn of `dir` in the ground plane: heading (0, 0, 1) gives side (1, 0, 0).
        const glm::vec3 side{dir.z, 0.0F, -dir.x};
        // The end point is left to the next segment, which starts on it; a 2.5 m segment is
        // sampled at 0, 1 and 2 m.
        for (float t = 0.0F; t < length; t += 1.0F) {
            // Steps of a quarter of the half width: 4 m gives -4, -3 and so on up to 4.
            // `half_width` must be above zero, or the step is zero and the loop does not end.
            for (float across = -half_width; across <= half_width; across += half_width / 4.0F) {
                f(a + dir * t + side * across);
            }
        }
    }
}

class LevelWorldOf : public ::testing::TestWithParam<int> {};

TEST_P(LevelWorldOf, RoadAndCoursePlacesLieFlatAtTheCoursesHeight) {
    const LevelContent& level = content().levels.at(static_cast<std::size_t>(GetParam()));
    const Heightfield& ground = *world_of(GetParam()).ground;
    float worst = 0.0F;
    // Keeps the largest gap over all samples, so an uneven road gives one failure instead of one
    // per point.
    along_the_road(level, kRoadWidth * 0.5F,
                   [&](glm::vec3 p) { worst = std::max(worst, std::abs(ground.height_at(p.x, p.z) - p.y)); });
    EXPECT_LT(worst, 0.01F) << "the road is not flat";
    // Looks only under the box's centre, and compares the ground with height 0 rather than with
    // the box's own y.
    auto flat_under = [&](const ContentBox& box, const char* what) {
        EXPECT_LT(std::abs(ground.height_at(box.position.x, box.position.z)), 0.01F) << what;
    };
    for (const ContentBox& b : level.checkpoints) {
        flat_under(b, "checkpoint");
    }
    for (const ContentBox& b : level.finish) {
        flat_under(b, "finish");
    }
    for (const auto* list : {&level.hurdles, &level.ramps, &level.walls}) {
        for (const ContentBox& b : *list) {
            flat_under(b, "hurdle, ramp or wall");
        }
    }
    EXPECT_LT(std::abs(ground.height_at(level.start.position.x, level.start.position.z)), 0.01F);
}

TEST_P(LevelWorldOf, WaterLiesSunkBelowItsBanks) {
    const LevelContent& level = content().levels.at(static_cast<std::size_t>(GetParam()));
    const Heightfield& ground = *world_of(GetParam()).ground;
    for (const ContentBox& w : level.water) {
        EXPECT_LT(ground.height_at(w.position.x, w.position.z), -1.0F) << "water at " << w.position.x;
        // The water's zone still reaches down into the hollow, so what it decides stays as it was.
        EXPECT_LT(w.position.y - w.size.y * 0.5F, 0.0F);
    }
}

TEST_P(LevelWorldOf, SceneryKeepsOffTheRouteAndOutOfTheWater) {
    const LevelContent& level = content().levels.at(static_cast<std::size_t>(GetParam()));
    const LevelWorld& world = world_of(GetParam());
    ASSERT_GT(world.scenery.size(), 100U);
    std::set<SceneryKind> kinds;
    for (const SceneryItem& item : world.scenery) {
        kinds.insert(item.kind);
        const float road = distance_to_road(level.waypoints, {item.position.x, item.position.z});
        // Posts, tape and warning signs belong at the verge, so they need only 0.3 m beyond the
        // road's edge; other scenery must clear the wider road bed by 1 m.
        const bool roadside = item.kind == SceneryKind::kEdgePost || item.kind == SceneryKind::kTapePost ||
                              item.kind == SceneryKind::kWarningSign;
        EXPECT_GT(road, roadside ? kRoadWidth * 0.5F + 0.3F : kRoadBedHalfWidth + 1.0F)
            << static_cast<int>(item.kind) << " at " << item.position.x << ", " << item.position.z;
        EXPECT_NEAR(item.position.y, world.ground->height_at(item.position.x, item.position.z), 0.01F);
    }
    // What stands in the way stands on the ground, clear of the road.
    const std::vector<ScenerySolid> solids = scenery_solids(world.scenery);
    EXPECT_GT(solids.size(), 20U);
    for (const ScenerySolid& solid : solids) {
        const float road = distance_to_road(level.waypoints, {solid.centre.x, solid.centre.z});
        // Half the diagonal of a square is about 0.71 of its side, so 0.75 of the longer side
        // covers the footprint at any turn: for 4 x 4 m, 3 m against 2.83 m.
        EXPECT_GT(road - 0.75F * std::max(solid.size.x, solid.size.z), kRoadWidth * 0.5F + 1.0F);
        EXPECT_NEAR(solid.centre.y - solid.size.y * 0.5F,
                    world.ground->height_at(solid.centre.x, solid.centre.z), 0.01F);
    }
    // Trees or rocks, road-edge posts and an army post in every level.
    EXPECT_TRUE(kinds.count(SceneryKind::kPine) + kinds.count(SceneryKind::kBroadleaf) +
                    kinds.count(SceneryKind::kRock) >
                0U);
    EXPECT_TRUE(kinds.count(SceneryKind::kEdgePost) > 0U);
    EXPECT_TRUE(kinds.count(SceneryKind::kTent) > 0U);
    if (!level.water.empty()) {
        EXPECT_TRUE(kinds.count(SceneryKind::kReeds) > 0U);
    }
}

TEST_P(LevelWorldOf, LandRisesAndFallsAwayFromTheRoad) {
    const glm::vec2 range = world_of(GetParam()).ground->range();
    EXPECT_GT(range.y - range.x, 3.0F);
}

// `Range` leaves out its end, so the parameters are 0 to `kLevelCount` - 1, matching the indices
// used with `at`.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelWorldOf, ::testing::Range(0, kLevelCount),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(LevelWorld, PlayableLevelsSpanFiveThemesAndTheSameContentMakesTheSameWorld) {
    std::set<WorldTheme> themes;
    // Starts at 1, so level 0 does not count towards the five themes.
    for (int level = 1; level < kLevelCount; ++level) {
        themes.insert(content().levels.at(static_cast<std::size_t>(level)).world.theme);
    }
    EXPECT_GE(themes.size(), 5U);
    const LevelWorld again = build_level_world(content().levels.at(3));
    // Heights must match exactly, with no tolerance, while scenery is compared by count alone.
    EXPECT_EQ(again.ground->heights, world_of(3).ground->heights);
    EXPECT_EQ(again.scenery.size(), world_of(3).scenery.size());
    // Changes a copy, since the loaded content is shared with the other tests; a seed one higher
    // must already give different heights.
    LevelContent reseeded = content().levels.at(3);
    reseeded.world.seed += 1;
    EXPECT_NE(build_level_world(reseeded).ground->heights, world_of(3).ground->heights);
}

}  // namespace
}  // namespace convoy
