// Checks of the shipped courses as a computer driver and a player meet them: the waypoint
// path leads through every checkpoint in order, stays clear of water and scenery, passes
// the barrier gates and ends at the finish, and fits the level's time limit; and on the land
// made for each level, the road and the course's places lie flat at the course's height,
// water lies sunk below its banks and the scenery keeps off the route.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "layouts/content/content_loader.h"
#include "layouts/land/level_world.h"

namespace convoy {
namespace {

// Course speed of the computer driver that every level must allow, with slower turns,
// starting and braking all taken into this average, in m/s.
constexpr float kAverageSpeed = 8.0F;
// The intro runs 8 s of the limit before the objective dialog freezes time.
constexpr float kIntroSeconds = 8.0F;
// Half the width of the road the driver keeps to, including its wander in turns, in m.
constexpr float kCorridor = 4.0F;

const GameContent& content() {
    static const ContentLoad load = load_content(default_assets_dir());
    return load.content;
}

// The land made for level `index` (made once per test program).
const LevelWorld& world_of(int index) {
    static std::map<int, LevelWorld> worlds;
    auto it = worlds.find(index);
    if (it == worlds.end()) {
        it = worlds.emplace(index, build_level_world(content().levels.at(static_cast<std::size_t>(index))))
                 .first;
    }
    return it->second;
}

// A box seen from above: centre and half-extents in the box's own x/z axes, with the
// box's turn about y. The shipped zones and scenery turn about y only (ramps also pitch,
// which shortens their footprint; the test keeps the full length, so it errs on the safe side).
struct Footprint {
    glm::vec2 centre{0.0F};
    glm::vec2 half{0.0F};
    float yaw_radians = 0.0F;

    [[nodiscard]] glm::vec2 to_local(glm::vec2 world) const {
        const glm::vec2 d = world - centre;
        const float c = std::cos(yaw_radians);
        const float s = std::sin(yaw_radians);
        // Inverse of the yaw turn: local x maps to (cos, -sin), local z to (sin, cos).
        return {d.x * c - d.y * s, d.x * s + d.y * c};
    }
};

Footprint footprint(const ContentBox& box) {
    return {{box.position.x, box.position.z},
            {box.size.x / 2.0F, box.size.z / 2.0F},
            glm::radians(box.rotation.y)};
}

glm::vec2 flat(glm::vec3 p) {
    return {p.x, p.z};
}

// Where segment a-b first enters the box, as a fraction of the segment (0..1); empty if
// it misses.
std::optional<float> segment_entry(const Footprint& box, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 la = box.to_local(a);
    const glm::vec2 d = box.to_local(b) - la;
    float t0 = 0.0F;
    float t1 = 1.0F;
    for (int axis = 0; axis < 2; ++axis) {
        const float h = box.half[axis];
        if (std::abs(d[axis]) < 1e-6F) {
            if (std::abs(la[axis]) > h) {
                return std::nullopt;
            }
            continue;
        }
        float ta = (-h - la[axis]) / d[axis];
        float tb = (h - la[axis]) / d[axis];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return std::nullopt;
        }
    }
    return t0;
}

// The path as a polyline measured in metres from its start.
struct Path {
    std::vector<glm::vec2> points;
    std::vector<float> at;  // distance of each point from the start

    explicit Path(const std::vector<glm::vec3>& waypoints) {
        for (const auto& w : waypoints) {
            at.push_back(points.empty() ? 0.0F : at.back() + glm::distance(points.back(), flat(w)));
            points.push_back(flat(w));
        }
    }
    [[nodiscard]] float length() const { return at.empty() ? 0.0F : at.back(); }

    // Distance along the path where it first enters the box at or after `from`.
    [[nodiscard]] std::optional<float> first_entry(const Footprint& box, float from) const {
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (at[i] < from) {
                continue;
            }
            glm::vec2 a = points[i - 1];
            float base = at[i - 1];
            if (base < from) {
                a = points[i - 1] + (points[i] - points[i - 1]) * ((from - base) / (at[i] - base));
                base = from;
            }
            if (auto t = segment_entry(box, a, points[i])) {
                return base + *t * glm::distance(a, points[i]);
            }
        }
        return std::nullopt;
    }

    // Length of path inside the box, sampled every 0.25 m.
    [[nodiscard]] float length_inside(const Footprint& box) const {
        float inside = 0.0F;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const float len = at[i] - at[i - 1];
            const int steps = std::max(1, static_cast<int>(len / 0.25F));
            for (int k = 0; k < steps; ++k) {
                const glm::vec2 p =
                    glm::mix(points[i - 1], points[i], (static_cast<float>(k) + 0.5F) / steps);
                const glm::vec2 l = box.to_local(p);
                if (std::abs(l.x) <= box.half.x && std::abs(l.y) <= box.half.y) {
                    inside += len / static_cast<float>(steps);
                }
            }
        }
        return inside;
    }

    // Smallest distance between the path and the box's footprint (0 where they meet).
    [[nodiscard]] float clearance(const Footprint& box) const {
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const float len = at[i] - at[i - 1];
            const int steps = std::max(1, static_cast<int>(len / 0.5F));
            for (int k = 0; k <= steps; ++k) {
                const glm::vec2 l =
                    box.to_local(glm::mix(points[i - 1], points[i], static_cast<float>(k) / steps));
                const glm::vec2 outside = glm::max(glm::abs(l) - box.half, glm::vec2(0.0F));
                best = std::min(best, glm::length(outside));
            }
        }
        return best;
    }

    // Direction of travel at distance s.
    [[nodiscard]] glm::vec2 direction(float s) const {
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (at[i] >= s) {
                return glm::normalize(points[i] - points[i - 1]);
            }
        }
        return glm::normalize(points.back() - points[points.size() - 2]);
    }
};

// Points every metre along the waypoint path and across the road.
template <typename F>
void along_the_road(const LevelContent& level, float half_width, F f) {
    for (std::size_t i = 0; i + 1 < level.waypoints.size(); ++i) {
        const glm::vec3 a = level.waypoints[i];
        const glm::vec3 b = level.waypoints[i + 1];
        const float length = glm::length(b - a);
        const glm::vec3 dir = length > 0.0F ? (b - a) / length : glm::vec3{0.0F, 0.0F, 1.0F};
        const glm::vec3 side{dir.z, 0.0F, -dir.x};
        for (float t = 0.0F; t < length; t += 1.0F) {
            for (float across = -half_width; across <= half_width; across += half_width / 4.0F) {
                f(a + dir * t + side * across);
            }
        }
    }
}

class ShippedLevel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(content().levels.size(), static_cast<std::size_t>(kLevelCount))
            << "the shipped content must load";
    }
    [[nodiscard]] const LevelContent& level() const {
        return content().levels[static_cast<std::size_t>(GetParam())];
    }
};

TEST_P(ShippedLevel, WaypointsLeadThroughEveryCheckpointInCourseOrder) {
    const Path path(level().waypoints);
    float reached = 0.0F;
    for (std::size_t i = 0; i < level().checkpoints.size(); ++i) {
        const ContentBox& zone = level().checkpoints[i];
        const auto entry = path.first_entry(footprint(zone), reached);
        ASSERT_TRUE(entry.has_value())
            << "checkpoint " << i << " is not on the path after checkpoint " << i - 1;
        // The vehicle has to be well inside, not grazing a corner, and the zone must span
        // the height of a vehicle's body standing on the ground.
        EXPECT_GE(path.length_inside(footprint(zone)), 2.0F) << "checkpoint " << i;
        EXPECT_LE(zone.position.y - zone.size.y / 2.0F, 0.5F) << "checkpoint " << i;
        EXPECT_GE(zone.position.y + zone.size.y / 2.0F, 2.5F) << "checkpoint " << i;
        EXPECT_GE(zone.size.x, 8.0F) << "checkpoint " << i << " is too narrow to hit";
        reached = *entry;
    }
    // The driver carries on past the last one, so it drives right through it.
    EXPECT_GE(path.length() - reached, 20.0F);
}

TEST_P(ShippedLevel, CheckpointsAreFarEnoughApartForEachToBeShownBeforeItIsReached) {
    const Path path(level().waypoints);
    float previous = 0.0F;
    for (std::size_t i = 0; i < level().checkpoints.size(); ++i) {
        const float entry = path.first_entry(footprint(level().checkpoints[i]), previous).value_or(previous);
        // The next checkpoint is shown 0.2 s after the last was entered: at the top speed
        // of the fastest vehicle that is 6 m.
        EXPECT_GE(entry - previous, 30.0F) << "checkpoint " << i;
        previous = entry;
    }
}

TEST_P(ShippedLevel, CourseFitsTheTimeLimitAtTheDriversAverageSpeed) {
    const Path path(level().waypoints);
    const float seconds = kIntroSeconds + path.length() / kAverageSpeed;
    // A quarter of the limit stays spare for slower vehicles and a recovery from a mistake.
    EXPECT_LE(seconds, 0.75F * static_cast<float>(level().time_limit_seconds))
        << "path " << path.length() << " m, limit " << level().time_limit_seconds << " s";
}

TEST_P(ShippedLevel, TurnsAreGentleEnoughForTheTrailerTruck) {
    const auto& w = level().waypoints;
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
        const glm::vec2 a = glm::normalize(flat(w[i]) - flat(w[i - 1]));
        const glm::vec2 b = glm::normalize(flat(w[i + 1]) - flat(w[i]));
        const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0F, 1.0F));
        const float step =
            std::min(glm::distance(flat(w[i]), flat(w[i - 1])), glm::distance(flat(w[i + 1]), flat(w[i])));
        // Turning radius at this waypoint, from the heading change over the step.
        const float radius = turn < 1e-4F ? std::numeric_limits<float>::max() : step / turn;
        EXPECT_GE(radius, 30.0F) << "waypoint " << i;
        EXPECT_GE(step, 4.0F) << "waypoint " << i;
    }
}

TEST_P(ShippedLevel, StartStandsOnThePathFacingAlongIt) {
    const Path path(level().waypoints);
    EXPECT_LE(glm::distance(flat(level().start.position), path.points.front()), 1.0F);
    const glm::vec3 forward = content_rotation(level().start.rotation) * glm::vec3(0.0F, 0.0F, 1.0F);
    EXPECT_GE(glm::dot(glm::normalize(flat(forward)), path.direction(1.0F)), 0.99F);
    EXPECT_GE(level().start.position.y, 0.0F);
    EXPECT_LE(level().start.position.y, 1.0F);
}

TEST_P(ShippedLevel, IntroCameraLooksAtTheVehicleFromNearby) {
    const glm::vec3 to_car = level().start.position - level().intro_camera.position;
    EXPECT_GE(glm::length(to_car), 5.0F);
    EXPECT_LE(glm::length(to_car), 30.0F);
    const glm::vec3 forward = content_rotation(level().intro_camera.rotation) * glm::vec3(0.0F, 0.0F, 1.0F);
    EXPECT_GE(glm::dot(glm::normalize(forward), glm::normalize(to_car)), std::cos(glm::radians(15.0F)));
    EXPECT_GT(level().intro_camera.position.y, 1.0F);
}

TEST_P(ShippedLevel, BarrierGatesStandOnThePathInsideLongZones) {
    const Path path(level().waypoints);
    for (std::size_t i = 0; i < level().barriers.size(); ++i) {
        const BarrierContent& b = level().barriers[i];
        const auto gate = path.first_entry(footprint(b.gate), 0.0F);
        ASSERT_TRUE(gate.has_value()) << "barrier " << i << ": the gate is not on the route";
        const auto zone = path.first_entry(footprint(b.zone), 0.0F);
        ASSERT_TRUE(zone.has_value());
        // The gate opens on entry and closes on exit of the vehicle's own body: enough
        // zone before the gate to open it, and after it for a trailer to pass under it.
        EXPECT_GE(*gate - *zone, 15.0F) << "barrier " << i;
        EXPECT_GE(*zone + path.length_inside(footprint(b.zone)) - *gate, 20.0F) << "barrier " << i;
        // The gate spans the road but lies inside its zone.
        const glm::vec2 local = footprint(b.zone).to_local(flat(b.gate.position));
        EXPECT_LE(std::abs(local.x) + b.gate.size.x / 2.0F, b.zone.size.x / 2.0F) << "barrier " << i;
        EXPECT_LE(std::abs(local.y), b.zone.size.z / 2.0F) << "barrier " << i;
        EXPECT_GE(b.gate.size.x, 2.0F * kCorridor) << "barrier " << i;
    }
}

TEST_P(ShippedLevel, FinishLiesAfterTheLastCheckpoint) {
    const Path path(level().waypoints);
    float last = 0.0F;
    for (const ContentBox& zone : level().checkpoints) {
        last = path.first_entry(footprint(zone), last).value_or(last);
    }
    for (std::size_t i = 0; i < level().finish.size(); ++i) {
        const auto entry = path.first_entry(footprint(level().finish[i]), 0.0F);
        ASSERT_TRUE(entry.has_value()) << "finish " << i << " is not on the route";
        EXPECT_GT(*entry, last) << "finish " << i << " would end the level before the course is done";
    }
}

TEST_P(ShippedLevel, WaterAndSceneryStayOffTheRoad) {
    const Path path(level().waypoints);
    const auto check = [&](const std::vector<ContentBox>& boxes, const char* what, float margin) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(path.clearance(footprint(boxes[i])), margin) << what << "[" << i << "]";
        }
    };
    check(level().water, "water", kCorridor + 6.0F);
    check(level().walls, "walls", kCorridor + 2.0F);
    check(level().ramps, "ramps", kCorridor + 6.0F);
    check(level().hurdles, "hurdles", kCorridor + 1.0F);
}

TEST_P(ShippedLevel, HurdlesStandWhereThePassingVehicleWakesThem) {
    const Path path(level().waypoints);
    for (std::size_t i = 0; i < level().hurdles.size(); ++i) {
        // The hurdle watcher turns hurdles within 20 m of the vehicle into bodies.
        EXPECT_LE(path.clearance(footprint(level().hurdles[i])), 15.0F) << "hurdle " << i;
        EXPECT_GE(level().hurdles[i].position.y - level().hurdles[i].size.y / 2.0F, -0.01F) << "hurdle " << i;
    }
}

TEST_P(ShippedLevel, EverythingStandsOnTheGround) {
    const ContentBox& ground = level().ground;
    EXPECT_NEAR(ground.position.y + ground.size.y / 2.0F, 0.0F, 1e-4F) << "the ground's top is y = 0";
    const Footprint g = footprint(ground);
    const auto on_ground = [&](glm::vec3 p) {
        const glm::vec2 l = g.to_local(flat(p));
        return std::abs(l.x) <= g.half.x - 20.0F && std::abs(l.y) <= g.half.y - 20.0F;
    };
    for (const auto& w : level().waypoints) {
        EXPECT_TRUE(on_ground(w)) << "waypoint " << w.x << ", " << w.z;
    }
    for (const auto* list :
         {&level().water, &level().walls, &level().ramps, &level().hurdles, &level().finish}) {
        for (const ContentBox& box : *list) {
            EXPECT_TRUE(on_ground(box.position)) << box.position.x << ", " << box.position.z;
        }
    }
    EXPECT_TRUE(on_ground(level().soldiers.position));
    EXPECT_TRUE(on_ground(level().soldiers.target));
}

TEST_P(ShippedLevel, SoldiersWalkBesideTheRoadDuringTheIntro) {
    const Path path(level().waypoints);
    const auto& s = level().soldiers;
    // The intro shows them for 8 s, at 2 m/s.
    EXPECT_GE(glm::distance(s.position, s.target), 4.0F);
    EXPECT_LE(glm::distance(s.position, s.target), 20.0F);
    for (glm::vec3 p : {s.position, s.target}) {
        const ContentBox point{p, glm::vec3(0.01F), glm::vec3(0.0F)};
        EXPECT_GE(path.clearance(footprint(point)), kCorridor + 2.0F);
        EXPECT_LE(glm::distance(p, level().start.position), 40.0F);
    }
}

TEST_P(ShippedLevel, RoadAndCoursePlacesLieFlatOnTheLand) {
    const Heightfield& ground = *world_of(GetParam()).ground;
    float worst = 0.0F;
    along_the_road(level(), kRoadWidth * 0.5F,
                   [&](glm::vec3 p) { worst = std::max(worst, std::abs(ground.height_at(p.x, p.z) - p.y)); });
    EXPECT_LT(worst, 0.01F) << "the road is not flat";
    auto flat_under = [&](const ContentBox& box, const char* what) {
        EXPECT_LT(std::abs(ground.height_at(box.position.x, box.position.z)), 0.01F) << what;
    };
    for (const ContentBox& b : level().checkpoints) {
        flat_under(b, "checkpoint");
    }
    for (const ContentBox& b : level().finish) {
        flat_under(b, "finish");
    }
    for (const auto* list : {&level().hurdles, &level().ramps, &level().walls}) {
        for (const ContentBox& b : *list) {
            flat_under(b, "hurdle, ramp or wall");
        }
    }
    EXPECT_LT(std::abs(ground.height_at(level().start.position.x, level().start.position.z)), 0.01F);
}

TEST_P(ShippedLevel, WaterLiesSunkBelowItsBanksInTheLand) {
    const Heightfield& ground = *world_of(GetParam()).ground;
    for (const ContentBox& w : level().water) {
        EXPECT_LT(ground.height_at(w.position.x, w.position.z), -1.0F) << "water at " << w.position.x;
        // The water's zone still reaches down into the hollow, so what it decides stays as it was.
        EXPECT_LT(w.position.y - w.size.y * 0.5F, 0.0F);
    }
}

TEST_P(ShippedLevel, SceneryOfTheLandKeepsOffTheRouteAndOutOfTheWater) {
    const LevelWorld& world = world_of(GetParam());
    ASSERT_GT(world.scenery.size(), 100U);
    std::set<SceneryKind> kinds;
    for (const SceneryItem& item : world.scenery) {
        kinds.insert(item.kind);
        const float road = distance_to_road(level().waypoints, {item.position.x, item.position.z});
        const bool roadside = item.kind == SceneryKind::kEdgePost || item.kind == SceneryKind::kTapePost ||
                              item.kind == SceneryKind::kWarningSign;
        EXPECT_GT(road, roadside ? kRoadWidth * 0.5F + 0.3F : kRoadBedHalfWidth + 1.0F)
            << static_cast<int>(item.kind) << " at " << item.position.x << ", " << item.position.z;
        // On the lowest ground under its footprint: never above the ground at its middle.
        EXPECT_NEAR(item.position.y,
                    scenery_standing_height(*world.ground, item.kind, {item.position.x, item.position.z},
                                            item.yaw_degrees, item.scale),
                    0.01F);
        EXPECT_LE(item.position.y, world.ground->height_at(item.position.x, item.position.z) + 0.01F);
    }
    // What stands in the way stands on the ground, clear of the road.
    const std::vector<ScenerySolid> solids = scenery_solids(world.scenery);
    EXPECT_GT(solids.size(), 20U);
    for (const ScenerySolid& solid : solids) {
        const float road = distance_to_road(level().waypoints, {solid.centre.x, solid.centre.z});
        EXPECT_GT(road - 0.75F * std::max(solid.size.x, solid.size.z), kRoadWidth * 0.5F + 1.0F);
        // Its foot no higher than the ground under its middle (the piece stands on its
        // footprint's lowest point).
        EXPECT_LE(solid.centre.y - solid.size.y * 0.5F,
                  world.ground->height_at(solid.centre.x, solid.centre.z) + 0.01F);
    }
    // Trees or rocks, road-edge posts and an army post in every level.
    EXPECT_TRUE(kinds.count(SceneryKind::kPine) + kinds.count(SceneryKind::kBroadleaf) +
                    kinds.count(SceneryKind::kRock) >
                0U);
    EXPECT_TRUE(kinds.count(SceneryKind::kEdgePost) > 0U);
    EXPECT_TRUE(kinds.count(SceneryKind::kTent) > 0U);
    if (!level().water.empty()) {
        EXPECT_TRUE(kinds.count(SceneryKind::kReeds) > 0U);
    }
}

TEST_P(ShippedLevel, LandRisesAndFallsAwayFromTheRoad) {
    const glm::vec2 range = world_of(GetParam()).ground->range();
    EXPECT_GT(range.y - range.x, 3.0F);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(0, kLevelCount),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

TEST(ShippedLevels, PlayableLevelsAreWorthDriving) {
    ASSERT_EQ(content().levels.size(), static_cast<std::size_t>(kLevelCount));
    int with_finish = 0;
    for (int n = 1; n < kLevelCount; ++n) {
        const LevelContent& l = content().levels[static_cast<std::size_t>(n)];
        EXPECT_GE(l.checkpoints.size(), 4U) << "level " << n;
        EXPECT_FALSE(l.barriers.empty()) << "level " << n;
        EXPECT_FALSE(l.water.empty()) << "level " << n;
        EXPECT_FALSE(l.hurdles.empty()) << "level " << n;
        EXPECT_FALSE(l.ramps.empty()) << "level " << n;
        EXPECT_FALSE(l.walls.empty()) << "level " << n;
        with_finish += l.finish.empty() ? 0 : 1;
    }
    EXPECT_GE(with_finish, 1);
}

}  // namespace
}  // namespace convoy
