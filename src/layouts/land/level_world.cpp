/*
 * Builds a level's land from its content and a seed: road line, ground heights, wear map, colours
 * and scenery. build_level_world extends the road, stamps distances to road, course places and
 * water into grids, and shapes the heights from those grids. Scenery comes last, because Placer
 * reads the road and the ground from the world being built. Noise is hashed from coordinates,
 * while scattered pieces draw from one shared Random, so their layout depends on the order of the
 * draws. scenery_solids separately turns a finished item list into boxes.
 */
#include "layouts/land/level_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

#include "layouts/content/level_content.h"

namespace convoy {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Metres between ground samples.
constexpr float kCell = 3.0F;
// How far the land runs on past the content's ground box, in metres: past what the fog lets
// a driver at the box's edge see.
constexpr float kMargin = 260.0F;
// Distances beyond this from the road (metres) are not told apart.
constexpr float kFar = 400.0F;

// Eases from 0 to 1 with no slope at either end, so blended land shows no crease. The edges must
// differ, since their gap is the divisor. For edges 0 and 28, x = 7 gives t = 0.25 and a result of
// about 0.16.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
    return t * t * (3.0F - 2.0F * t);
}

// A hash of a lattice point and the seed, uniform in [0, 1).
float lattice(int x, int z, std::uint32_t seed) {
    // Casting to unsigned lets negative coordinates wrap in a defined way, so land on both sides
    // of the origin hashes alike.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343U ^
                      static_cast<std::uint32_t>(z) * 0xd8163841U ^ seed * 0xcb1ab31fU;
    h ^= h >> 13U;
    h *= 0x5bd1e995U;
    h ^= h >> 15U;
    // Only 24 bits are kept because a float holds them exactly; more could round up to 1 and break
    // the half-open range.
    return static_cast<float>(h & 0xFFFFFFU) / static_cast<float>(0x1000000U);
}

float value_noise(glm::vec2 p, std::uint32_t seed) {
    // Floor, not truncation, keeps cells even across zero: -0.3 falls in cell -1 at 0.7, where
    // truncation would put it in cell 0 with a negative offset.
    const float fx = std::floor(p.x);
    const float fz = std::floor(p.y);
    const int x = static_cast<int>(fx);
    const int z = static_cast<int>(fz);
    const float tx = p.x - fx;
    const float tz = p.y - fz;
    // The eased weights flatten the slope at cell borders, so neighbouring cells join without a
    // visible edge.
    const float sx = tx * tx * (3.0F - 2.0F * tx);
    const float sz = tz * tz * (3.0F - 2.0F * tz);
    const float a = lattice(x, z, seed);
    const float b = lattice(x + 1, z, seed);
    const float c = lattice(x, z + 1, seed);
    const float d = lattice(x + 1, z + 1, seed);
    // Bilinear blend of the four corners, written out: with both weights at 0 it is a, and with
    // both at 1 the terms cancel down to d.
    return a + (b - a) * sx + (c - a) * sz + (a - b - c + d) * sx * sz;
}

// Fractal noise in [0, 1].
float fbm(glm::vec2 p, std::uint32_t seed, int octaves) {
    // Layers noise of halving strength, each octave with its own seed. Dividing by the summed
    // strengths (0.9375 for four octaves) keeps the range whatever the count, which must be at
    // least 1 to avoid dividing zero by zero.
    float sum = 0.0F;
    float amplitude = 0.5F;
    float total = 0.0F;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * value_noise(p, seed + static_cast<std::uint32_t>(i) * 101U);
        total += amplitude;
        amplitude *= 0.5F;
        // Makes the next octave about 1.92 times finer and turns it by about 9 degrees, so that
        // the lattices of the octaves do not line up into a visible grid.
        p = glm::vec2{p.x * 1.9F + p.y * 0.3F, p.y * 1.9F - p.x * 0.3F};
    }
    return sum / total;
}

// Sharp ridges in [0, 1].
float ridged(glm::vec2 p, std::uint32_t seed, int octaves) {
    float sum = 0.0F;
    float amplitude = 0.5F;
    float total = 0.0F;
    for (int i = 0; i < octaves; ++i) {
        // Folds the noise around its middle: 0.5 becomes a crest of 1, while 0 and 1 both become
        // 0. Squaring then narrows the crests, so a folded value of 0.5 counts as 0.25.
        const float n =
            1.0F - std::abs(value_noise(p, seed + static_cast<std::uint32_t>(i) * 131U) * 2.0F - 1.0F);
        sum += amplitude * n * n;
        total += amplitude;
        amplitude *= 0.5F;
        p = glm::vec2{p.x * 2.03F + p.y * 0.2F, p.y * 2.03F - p.x * 0.2F};
    }
    return sum / total;
}

// A content box seen from above, for distances to it.
struct Footprint {
    glm::vec2 centre{0.0F};
    glm::vec2 half{0.0F};
    float cos_yaw = 1.0F;
    float sin_yaw = 0.0F;
    float rounding = 0.0F;  // metres added around the rectangle

    // Signed distance (metres): negative inside.
    [[nodiscard]] float distance(glm::vec2 p) const {
        const glm::vec2 d = p - centre;
        // Turns the offset back by the box's yaw, so the rest can treat the box as aligned with
        // the axes.
        const glm::vec2 local{d.x * cos_yaw - d.y * sin_yaw, d.x * sin_yaw + d.y * cos_yaw};
        const glm::vec2 q = glm::abs(local) - half;
        // Outside, the length of the positive excess counts; inside, the nearer side does. With
        // half sizes (5, 2), a local point (8, 6) exceeds by (3, 4) and is 5 away, while the
        // centre gives -2. Subtracting the rounding afterwards pushes the outline outward with
        // round corners.
        return glm::length(glm::max(q, glm::vec2{0.0F})) + std::min(std::max(q.x, q.y), 0.0F) - rounding;
    }
    // Radius of a circle about the centre that holds the shape at whatever yaw, which lets stamp
    // pick its samples without turning the box.
    [[nodiscard]] float reach() const { return glm::length(half) + rounding; }
};

// Only the yaw, given in degrees, is used, so a tilted box is treated as if it lay level. Unlike
// rounding, grow moves the sides out and keeps the corners square: a side of 10 grown by 2 has a
// half size of 7.
Footprint footprint(const ContentBox& box, float grow = 0.0F) {
    const float yaw = glm::radians(box.rotation.y);
    return {{box.position.x, box.position.z},
            glm::vec2{box.size.x, box.size.z} * 0.5F + glm::vec2{grow},
            std::cos(yaw),
            std::sin(yaw)};
}

// A rectangle of no size with rounding: the distance is then the length to the centre less the
// radius.
Footprint disc(glm::vec3 centre, float radius) {
    return {{centre.x, centre.z}, glm::vec2{0.0F}, 1.0F, 0.0F, radius};
}

// Clamping t measures points beyond an end to that end, not to the endless line. A segment of no
// length is treated as its point a, which avoids dividing by zero.
float segment_distance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0F ? std::clamp(glm::dot(p - a, ab) / len2, 0.0F, 1.0F) : 0.0F;
    return glm::length(p - (a + ab * t));
}

// A field of values over the ground's samples.
struct SampleGrid {
    glm::vec2 origin{0.0F};
    int columns = 0;
    int rows = 0;
    std::vector<float> values;

    // One factor is widened before multiplying, so the product is not formed in int. Samples that
    // no stamp reaches keep the fill value.
    SampleGrid(glm::vec2 o, int c, int r, float fill)
        : origin(o), columns(c), rows(r), values(static_cast<std::size_t>(c) * r, fill) {}
    float& at(int i, int j) { return values[static_cast<std::size_t>(j) * columns + i]; }
    [[nodiscard]] glm::vec2 point(int i, int j) const {
        return origin + glm::vec2{static_cast<float>(i), static_cast<float>(j)} * kCell;
    }
    // Calls f(i, j) for the samples within `reach` of the box lo..hi.
    template <typename F>
    void around(glm::vec2 lo, glm::vec2 hi, float reach, F f) {
        // Bounds are rounded outward and then clipped to the grid, so f may also get samples
        // slightly beyond the reach and has to measure for itself. A box wholly off the grid
        // leaves an empty range and calls nothing.
        const int i0 = std::max(0, static_cast<int>(std::floor((lo.x - reach - origin.x) / kCell)));
        const int j0 = std::max(0, static_cast<int>(std::floor((lo.y - reach - origin.y) / kCell)));
        const int i1 = std::min(columns - 1, static_cast<int>(std::ceil((hi.x + reach - origin.x) / kCell)));
        const int j1 = std::min(rows - 1, static_cast<int>(std::ceil((hi.y + reach - origin.y) / kCell)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                f(i, j);
            }
        }
    }
    // Lowers each sample within `reach` of the footprint to its distance from it.
    void stamp(const Footprint& f, float reach) {
        const glm::vec2 r{f.reach()};
        around(f.centre - r, f.centre + r, reach, [&](int i, int j) {
            float& v = at(i, j);
            // Keeping the minimum makes overlapping footprints merge, and makes the order of
            // stamping irrelevant.
            v = std::min(v, f.distance(point(i, j)));
        });
    }
};

struct ThemeLook {
    WorldLook look;
    RoadSurface road = RoadSurface::kAsphalt;
};

// Starts from WorldLook's own defaults and overrides only what a theme changes, so an edit to
// those defaults shows in the themes that leave the field out: grassland, for one, takes its haze,
// sky and fog from them.
ThemeLook theme_look(WorldTheme theme) {
    ThemeLook t;
    WorldLook& l = t.look;
    switch (theme) {
        case WorldTheme::kGrassland:
            l.ground_low = {0.33F, 0.46F, 0.20F};
            l.ground_high = {0.44F, 0.52F, 0.26F};
            l.ground_bare = {0.50F, 0.42F, 0.30F};
            t.road = RoadSurface::kAsphalt;
            break;
        case WorldTheme::kForest:
            l.ground_low = {0.22F, 0.36F, 0.15F};
            l.ground_high = {0.28F, 0.40F, 0.18F};
            l.ground_steep = {0.38F, 0.36F, 0.30F};
            l.ground_bare = {0.36F, 0.28F, 0.19F};
            l.haze = {0.66F, 0.74F, 0.78F};
            l.sky_zenith = {0.30F, 0.45F, 0.70F};
            l.fog_half_distance = 360.0F;
            l.cloud_cover = 0.55F;
            t.road = RoadSurface::kDirt;
            break;
        case WorldTheme::kRiver:
            l.ground_low = {0.30F, 0.44F, 0.22F};
            l.ground_high = {0.40F, 0.49F, 0.27F};
            l.ground_bare = {0.38F, 0.32F, 0.24F};
            l.haze = {0.70F, 0.78F, 0.84F};
            l.cloud_cover = 0.5F;
            t.road = RoadSurface::kGravel;
            break;
        case WorldTheme::kMountain:
            l.ground_low = {0.34F, 0.42F, 0.24F};
            l.ground_high = {0.52F, 0.52F, 0.50F};
            l.ground_steep = {0.44F, 0.43F, 0.42F};
            l.ground_bare = {0.48F, 0.44F, 0.38F};
            l.high_at = 16.0F;
            l.detail = 0.7F;
            l.haze = {0.72F, 0.78F, 0.86F};
            l.sky_zenith = {0.22F, 0.42F, 0.78F};
            l.fog_half_distance = 520.0F;
            t.road = RoadSurface::kGravel;
            break;
        case WorldTheme::kDesert:
            l.ground_low = {0.80F, 0.67F, 0.45F};
            l.ground_high = {0.87F, 0.75F, 0.53F};
            l.ground_steep = {0.72F, 0.55F, 0.37F};
            l.ground_bare = {0.68F, 0.56F, 0.39F};
            l.high_at = 6.0F;
            l.detail = 0.35F;
            l.haze = {0.88F, 0.83F, 0.74F};
            l.sky_zenith = {0.32F, 0.54F, 0.84F};
            l.fog_half_distance = 480.0F;
            l.cloud_cover = 0.15F;
            t.road = RoadSurface::kAsphalt;
            break;
        case WorldTheme::kCanyon:
            l.ground_low = {0.66F, 0.42F, 0.26F};
            l.ground_high = {0.76F, 0.50F, 0.31F};
            l.ground_steep = {0.56F, 0.31F, 0.20F};
            l.ground_bare = {0.62F, 0.47F, 0.33F};
            l.high_at = 10.0F;
            l.detail = 0.7F;
            l.haze = {0.86F, 0.76F, 0.66F};
            l.sky_zenith = {0.30F, 0.50F, 0.80F};
            l.cloud_cover = 0.25F;
            t.road = RoadSurface::kDirt;
            break;
        case WorldTheme::kSnow:
            l.ground_low = {0.84F, 0.87F, 0.91F};
            l.ground_high = {0.93F, 0.95F, 0.98F};
            l.ground_steep = {0.50F, 0.50F, 0.54F};
            l.ground_bare = {0.60F, 0.58F, 0.56F};
            l.detail = 0.3F;
            l.haze = {0.80F, 0.84F, 0.90F};
            l.sky_zenith = {0.40F, 0.52F, 0.70F};
            l.fog_half_distance = 340.0F;
            l.cloud_cover = 0.75F;
            t.road = RoadSurface::kPackedSnow;
            break;
    }
    return t;
}

// The theme's land before the course flattens it: metres above the road at `p`, which lies
// `road_distance` metres from the road.
float theme_height(WorldTheme theme, glm::vec2 p, float road_distance, float relief, std::uint32_t seed) {
    switch (theme) {
        case WorldTheme::kGrassland:
            // Subtracting 0.4 lets the land dip below the road as well as rise above it: the noise
            // range of 0 to 1 maps to -0.72 to 1.08 times the relief.
            return relief * (fbm(p / 150.0F, seed, 4) - 0.4F) * 1.8F;
        case WorldTheme::kForest:
            return relief * (fbm(p / 110.0F, seed, 4) - 0.42F) * 1.9F;
        case WorldTheme::kRiver:
            // The second term lifts the land away from the road, by up to 0.6 of the relief at 160
            // m, so the course runs along a valley.
            return relief * (fbm(p / 170.0F, seed, 3) - 0.35F) * 1.4F +
                   relief * 0.6F * smoothstep(30.0F, 160.0F, road_distance);
        case WorldTheme::kMountain: {
            // Peaks are held to 15% of their height within 18 m of the road and reach full height
            // at 160 m; the small noise term below is not scaled by this.
            const float rise = smoothstep(18.0F, 160.0F, road_distance);
            return relief * (0.15F + 0.85F * rise) * (0.35F + ridged(p / 240.0F, seed, 4)) +
                   4.0F * (fbm(p / 40.0F, seed + 7U, 2) - 0.5F);
        }
        case WorldTheme::kDesert: {
            // One hashed angle serves the whole level, so its dunes share a direction; hashing the
            // point instead would break them up.
            const float angle = lattice(1, 2, seed) * kPi;
            const glm::vec2 across{std::cos(angle), std::sin(angle)};
            // Position across the dunes, in dune widths of 42 m, bent by slow noise so the crests
            // wander instead of running as ruled lines.
            const float u = glm::dot(p, across) / 42.0F + 2.5F * fbm(p / 220.0F, seed, 3);
            // The absolute sine touches zero once per unit of u, which gives one sharp crest per
            // dune width; the power hollows the slopes between them.
            const float crest = std::pow(1.0F - std::abs(std::sin(u * kPi)), 1.6F);
            return relief * (0.65F * crest + 0.5F * fbm(p / 120.0F, seed + 3U, 3) - 0.4F);
        }
        case WorldTheme::kCanyon: {
            // The noise shifts the measured road distance by up to 5 m either way, so the canyon
            // walls do not follow the road as an exact parallel.
            const float wall =
                smoothstep(34.0F, 90.0F, road_distance + 10.0F * (fbm(p / 70.0F, seed, 3) - 0.5F));
            const float steps = wall * 4.0F;
            // Cuts the wall into four levels, flat for the first 55% of a step and rising over the
            // rest: steps of 1.3 stays at 1, and 1.775 is halfway up at 1.5.
            const float terrace = std::floor(steps) + smoothstep(0.55F, 1.0F, steps - std::floor(steps));
            return relief * terrace / 4.0F + 2.5F * (fbm(p / 30.0F, seed + 5U, 2) - 0.5F);
        }
        case WorldTheme::kSnow:
            return relief * (fbm(p / 130.0F, seed, 4) - 0.38F) * 1.6F;
    }
    return 0.0F;
}

// What may stand in a theme's land, with weights.
struct SceneryChoice {
    SceneryKind kind;
    // A share relative to the theme's other entries, with no need to add up to 1: grassland's
    // weights total 9, so its broadleaf trees make up a third of the picks.
    float weight;
    float clearance;  // metres from the road's centre line at the least
    bool minor;
};

// A theme without a case yields an empty list, which build_level_world must catch before it picks,
// since it takes the last entry as its fallback.
std::vector<SceneryChoice> theme_scenery(WorldTheme theme) {
    using K = SceneryKind;
    switch (theme) {
        case WorldTheme::kGrassland:
            return {{K::kBroadleaf, 3.0F, 12.0F, false},
                    {K::kPine, 1.0F, 12.0F, false},
                    {K::kBush, 3.0F, 8.0F, true},
                    {K::kRock, 1.0F, 9.0F, true},
                    {K::kFence, 1.0F, 10.0F, true}};
        case WorldTheme::kForest:
            return {{K::kPine, 6.0F, 11.0F, false},
                    {K::kBroadleaf, 2.0F, 12.0F, false},
                    {K::kBush, 2.0F, 8.0F, true},
                    {K::kRock, 1.0F, 9.0F, true}};
        case WorldTheme::kRiver:
            return {{K::kBroadleaf, 3.0F, 12.0F, false},
                    {K::kBush, 3.0F, 8.0F, true},
                    {K::kRock, 1.0F, 9.0F, true},
                    {K::kPine, 1.0F, 12.0F, false}};
        case WorldTheme::kMountain:
            return {
                {K::kPine, 4.0F, 12.0F, false}, {K::kRock, 4.0F, 10.0F, false}, {K::kBush, 1.0F, 8.0F, true}};
        case WorldTheme::kDesert:
            return {{K::kRock, 2.0F, 10.0F, false},
                    {K::kBush, 3.0F, 8.0F, true},
                    {K::kCactus, 1.5F, 9.0F, true},
                    {K::kWreck, 0.25F, 14.0F, false}};
        case WorldTheme::kCanyon:
            return {{K::kRock, 5.0F, 10.0F, false},
                    {K::kBush, 2.0F, 8.0F, true},
                    {K::kWreck, 0.3F, 14.0F, false}};
        case WorldTheme::kSnow:
            return {
                {K::kPine, 5.0F, 12.0F, false}, {K::kRock, 1.5F, 10.0F, true}, {K::kBush, 0.5F, 8.0F, true}};
    }
    return {};
}

// Brightness varies from 0.85 to 1.15 by default. Snow replaces that for pines and rocks with a
// slightly blue white, and the dry themes give bushes and rocks a fixed colour that ignores the
// variation.
glm::vec3 theme_tint(WorldTheme theme, SceneryKind kind, float variation) {
    glm::vec3 tint{0.85F + 0.3F * variation};
    if (theme == WorldTheme::kSnow && (kind == SceneryKind::kPine || kind == SceneryKind::kRock)) {
        tint = glm::vec3{1.0F, 1.0F, 1.05F} * (0.9F + 0.2F * variation);
    }
    if (theme == WorldTheme::kDesert || theme == WorldTheme::kCanyon) {
        if (kind == SceneryKind::kBush) {
            tint = glm::vec3{1.25F, 1.05F, 0.7F};
        } else if (kind == SceneryKind::kRock) {
            tint =
                theme == WorldTheme::kCanyon ? glm::vec3{1.3F, 0.85F, 0.65F} : glm::vec3{1.3F, 1.1F, 0.85F};
        }
    }
    return tint;
}

class Random {
public:
    // A xorshift state of zero would stay zero for good; the added 1 gives seed 0 a usable start.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761U + 1U) {}
    // Each call advances the shared state, so adding, removing or reordering a draw moves whatever
    // is placed after it.
    float next() {
        state_ ^= state_ << 13U;
        state_ ^= state_ >> 17U;
        state_ ^= state_ << 5U;
        return static_cast<float>(state_ & 0xFFFFFFU) / static_cast<float>(0x1000000U);
    }
    float between(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_;
};

// The course's own places, where the ground stays flat and scenery keeps off.
std::vector<Footprint> course_pads(const LevelContent& level) {
    // The same list flattens the ground and turns scenery away, so a wider margin here changes
    // both. Hurdles, ramps and walls get 3 m, the other boxes 2 m, and the start and the soldiers'
    // places get discs.
    std::vector<Footprint> pads;
    for (const ContentBox& b : level.checkpoints) {
        pads.push_back(footprint(b, 2.0F));
    }
    for (const BarrierContent& b : level.barriers) {
        pads.push_back(footprint(b.zone, 2.0F));
    }
    for (const ContentBox& b : level.finish) {
        pads.push_back(footprint(b, 2.0F));
    }
    for (const auto* list : {&level.hurdles, &level.ramps, &level.walls}) {
        for (const ContentBox& b : *list) {
            pads.push_back(footprint(b, 3.0F));
        }
    }
    pads.push_back(disc(level.start.position, 12.0F));
    pads.push_back(disc(level.soldiers.position, 10.0F));
    pads.push_back(disc(level.soldiers.target, 8.0F));
    return pads;
}

// Metres from `p` to the nearest of `footprints` (the course's pads, the water), kFar with none.
float nearest_distance(const std::vector<Footprint>& footprints, glm::vec2 p) {
    // Starting at kFar also caps the result there. Inside a footprint the value is negative, which
    // Placer relies on to tell water from shore.
    float d = kFar;
    for (const Footprint& f : footprints) {
        d = std::min(d, f.distance(p));
    }
    return d;
}

// Holds references only, so the world, pads and water must outlive it. The world's road has to be
// complete before clear is called, and its ground has to be set before put is.
struct Placer {
    const LevelWorld& world;
    const std::vector<Footprint>& pads;
    const std::vector<Footprint>& water;
    glm::vec2 lo;
    glm::vec2 hi;

    // True when a piece of `radius` at p keeps `clearance` from the road's centre line and
    // clear of the course's places and the water.
    [[nodiscard]] bool clear(glm::vec2 p, float clearance, float radius, bool by_water = false) const {
        if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) {
            return false;
        }
        // The radius is added because the clearance counts from the piece's edge: a tree with a
        // clearance of 12 and a radius of 2.6 needs its middle 14.6 m from the centre line.
        if (distance_to_road(world.road, p) < clearance + radius) {
            return false;
        }
        if (nearest_distance(pads, p) < radius + 2.0F) {
            return false;
        }
        const float w = nearest_distance(water, p);
        // Pieces by the water must stand between 1 m inside its edge and 3 m outside it; others
        // stay 2 m clear beyond their own radius. Without water the distance is kFar, which
        // refuses the former and passes the latter.
        return by_water ? w > -1.0F && w < 3.0F : w > radius + 2.0F;
    }
    void put(std::vector<SceneryItem>& out, SceneryKind kind, glm::vec2 p, float yaw, float scale,
             glm::vec3 tint, bool minor) const {
        // The map point's y is the world's z; the height comes from the ground, taking in the
        // kind, yaw and scale of the piece.
        const float y = scenery_standing_height(*world.ground, kind, p, yaw, scale);
        out.push_back({kind, {p.x, y, p.y}, yaw, scale, tint, minor});
    }
};

// Road-edge posts, and warning posts and signs where the road runs along water.
void place_roadside(const Placer& placer, std::vector<SceneryItem>& out) {
    const std::vector<glm::vec3>& road = placer.world.road;
    // These marks count metres along the whole road, not along one segment, so post spacing
    // carries on through the bends instead of restarting at each waypoint.
    float next_post = 0.0F;
    float next_tape = 0.0F;
    float travelled = 0.0F;
    bool by_water = false;
    for (std::size_t s = 0; s + 1 < road.size(); ++s) {
        const glm::vec2 a{road[s].x, road[s].z};
        const glm::vec2 b{road[s + 1].x, road[s + 1].z};
        const float length = glm::length(b - a);
        // Repeated waypoints have no direction, and dividing by their length would spoil the
        // positions that follow.
        if (length < 1e-3F) {
            continue;
        }
        const glm::vec2 dir = (b - a) / length;
        // Square to the road: a road along +z gives +x, and the sign loop below covers the other
        // edge.
        const glm::vec2 side{dir.y, -dir.x};
        const float yaw = glm::degrees(std::atan2(dir.x, dir.y));
        for (float t = 0.0F; t < length; t += 1.0F) {
            const float at = travelled + t;
            const glm::vec2 centre = a + dir * t;
            for (float sign : {-1.0F, 1.0F}) {
                // Posts stand 0.9 m outside the road's edge, while clear asks for 0.6 m (0.4 plus
                // the radius of 0.2). A post thus fits beside its own straight, but is refused
                // where a bend brings another part of the road too near.
                const glm::vec2 p = centre + side * sign * (kRoadWidth * 0.5F + 0.9F);
                const bool water_near = nearest_distance(placer.water, p) < 9.0F;
                if (water_near && at >= next_tape && placer.clear(p, kRoadWidth * 0.5F + 0.4F, 0.2F, false)) {
                    placer.put(out, SceneryKind::kTapePost, p, yaw, 1.0F, glm::vec3{1.0F}, false);
                    // Only the first tape post of a stretch of water brings a sign; by_water then
                    // holds back more, on the other side too, until the road has left the water.
                    if (!by_water) {
                        const glm::vec2 sign_at = p + side * sign * 1.5F;
                        placer.put(out, SceneryKind::kWarningSign, sign_at,
                                   yaw + (sign > 0.0F ? -90.0F : 90.0F), 1.0F, glm::vec3{1.0F}, false);
                    }
                    by_water = true;
                } else if (!water_near && at >= next_post &&
                           placer.clear(p, kRoadWidth * 0.5F + 0.4F, 0.2F, false)) {
                    placer.put(out, SceneryKind::kEdgePost, p, yaw, 1.0F, glm::vec3{1.0F}, false);
                }
            }
            // The marks move on after both sides were tried, so left and right posts stand level
            // with each other. Tape posts come every 4 m; next_tape rests while there is no water,
            // so the first one stands as soon as water is near.
            if (at >= next_tape && by_water) {
                next_tape = at + 4.0F;
            }
            if (at >= next_post) {
                // Moves on even if no post could stand here, so a blocked place is skipped, not
                // retried a metre later: places fall at 0, 25, 50 and so on.
                next_post = at + 25.0F;
            }
        }
        travelled += length;
        // Water starts to count at 9 m but ends only past 20 m, tested at the segment's end, so a
        // shore that wavers around 9 m does not raise a new sign each time.
        if (nearest_distance(placer.water, b) > 20.0F) {
            by_water = false;
        }
    }
}

// Reeds along the water's edges.
void place_reeds(const Placer& placer, Random& random, std::vector<SceneryItem>& out) {
    for (const Footprint& w : placer.water) {
        // The extra 3 m match the limit in Placer::clear for pieces by the water, so the whole
        // shore strip is searched, whatever the yaw of the box.
        const glm::vec2 r{w.reach() + 3.0F};
        for (float x = w.centre.x - r.x; x <= w.centre.x + r.x; x += 2.5F) {
            for (float z = w.centre.y - r.y; z <= w.centre.y + r.y; z += 2.5F) {
                // Shifting points by up to 1 m on a 2.5 m grid hides the rows yet keeps neighbours
                // at least 0.5 m apart along an axis.
                const glm::vec2 p{x + random.between(-1.0F, 1.0F), z + random.between(-1.0F, 1.0F)};
                // The chance is drawn before the place is tested, but yaw and scale only for reeds
                // that stand, so the number of draws depends on the water and the course.
                if (random.next() < 0.55F && placer.clear(p, kRoadBedHalfWidth + 1.0F, 0.5F, true)) {
                    placer.put(out, SceneryKind::kReeds, p, random.between(0.0F, 360.0F),
                               random.between(0.8F, 1.3F), glm::vec3{1.0F}, true);
                }
            }
        }
    }
}

// An army post beside the road near `at`: tents, sandbags, a hut and a watchtower.
void place_camp(const Placer& placer, Random& random, glm::vec2 at, glm::vec2 away,
                std::vector<SceneryItem>& out) {
    // With `away` pointing from the road, this is the direction beside it: away (1, 0) gives (0,
    // -1), which puts the first tent at 24 m in x and 10 m in z from `at`. `away` must have length
    // 1, or the camp would stretch.
    const glm::vec2 along{away.y, -away.x};
    const float yaw = glm::degrees(std::atan2(away.x, away.y));
    // A place in the camp's own axes: metres away from the road and along it, a turn in degrees
    // added to the camp's yaw, and the radius that must be clear.
    struct Piece {
        SceneryKind kind;
        float out;
        float along;
        float turn;
        float radius;
    };
    const std::array<Piece, 8> pieces{{{SceneryKind::kTent, 24.0F, -10.0F, 0.0F, 3.5F},
                                       {SceneryKind::kTent, 24.0F, 0.0F, 0.0F, 3.5F},
                                       {SceneryKind::kTent, 24.0F, 10.0F, 0.0F, 3.5F},
                                       {SceneryKind::kBarracks, 38.0F, -4.0F, 90.0F, 7.0F},
                                       {SceneryKind::kWatchtower, 30.0F, 20.0F, 0.0F, 2.5F},
                                       {SceneryKind::kSandbags, 15.0F, -8.0F, 0.0F, 2.5F},
                                       {SceneryKind::kSandbags, 15.0F, 8.0F, 180.0F, 2.5F},
                                       {SceneryKind::kFence, 46.0F, 14.0F, 90.0F, 3.5F}}};
    for (const Piece& piece : pieces) {
        const glm::vec2 p = at + away * piece.out + along * piece.along;
        // Pieces are tested one by one, so a camp squeezed by water or the course loses single
        // pieces and keeps the rest in place.
        if (placer.clear(p, 10.0F, piece.radius)) {
            placer.put(out, piece.kind, p, yaw + piece.turn + random.between(-6.0F, 6.0F), 1.0F,
                       glm::vec3{1.0F}, false);
        }
    }
}

}  // namespace

std::vector<ScenerySolid> scenery_solids(const std::vector<SceneryItem>& scenery) {
    std::vector<ScenerySolid> solids;
    for (const SceneryItem& item : scenery) {
        // Width (across, along) and height at scale 1; a turned building keeps the smaller
        // side both ways, so that no unseen corner stands in the way.
        glm::vec3 size{0.0F};
        switch (item.kind) {
            case SceneryKind::kPine:
            case SceneryKind::kBroadleaf:
                size = {0.7F, 3.0F, 0.7F};
                break;
            case SceneryKind::kRock:
                size = {1.8F, 1.0F, 1.8F};
                break;
            case SceneryKind::kTent:
                size = {3.6F, 2.4F, 3.6F};
                break;
            case SceneryKind::kBarracks:
                size = {5.8F, 4.0F, 5.8F};
                break;
            case SceneryKind::kWatchtower:
                size = {2.6F, 6.0F, 2.6F};
                break;
            case SceneryKind::kWreck:
                size = {2.4F, 2.0F, 2.4F};
                break;
            case SceneryKind::kCactus:
                size = {0.6F, 3.0F, 0.6F};
                break;
            default:
                // Skips the item, not just the switch: bushes, fences, posts, signs, reeds and
                // sandbags get no solid. A new kind lands here too until it is given a size.
                continue;
        }
        size *= item.scale;
        // An item's position is at its foot, so the box centre goes up by half the scaled height:
        // a pine at scale 1.2 is 3.6 m high and centred 1.8 m up.
        solids.push_back({item.position + glm::vec3{0.0F, size.y * 0.5F, 0.0F}, size});
    }
    return solids;
}

float distance_to_road(const std::vector<glm::vec3>& road, glm::vec2 p) {
    // An empty road leaves this largest value, so a clearance test against it passes. A lone point
    // has no segment and is measured directly below.
    float d = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
        d = std::min(d, segment_distance(p, {road[i].x, road[i].z}, {road[i + 1].x, road[i + 1].z}));
    }
    if (road.size() == 1) {
        d = glm::length(p - glm::vec2{road[0].x, road[0].z});
    }
    return d;
}

// With fewer than two waypoints the level still gets ground and scattered scenery, but the road is
// not extended and there are no edge posts or army posts.
LevelWorld build_level_world(const LevelContent& level) {
    LevelWorld world;
    const WorldContent& w = level.world;
    // The theme is mixed in so that two themes with the same content seed do not share their
    // hills; unsigned arithmetic lets the product wrap.
    const auto seed = static_cast<std::uint32_t>(w.seed) * 7919U + static_cast<std::uint32_t>(w.theme) + 1U;
    const ThemeLook look = theme_look(w.theme);
    world.look = look.look;
    // Each seed shades its theme's ground a little differently.
    const glm::vec3 shade{0.9F + 0.2F * lattice(3, 5, seed), 0.9F + 0.2F * lattice(7, 11, seed),
                          0.9F + 0.2F * lattice(13, 17, seed)};
    // Each colour channel is scaled by 0.9 to 1.1; the steep colour keeps the theme's own value.
    world.look.ground_low *= shade;
    world.look.ground_high *= shade;
    world.look.ground_bare *= shade;
    world.road_surface = look.road;
    // The road runs on a little before the start and past the last waypoint, so that it
    // comes from somewhere and goes on.
    world.road = level.waypoints;
    if (world.road.size() >= 2) {
        // Continues the line level, keeping the height of `from`: from (0, 0, 0) with the next
        // point at (0, 0, 10), 40 m lead to (0, 0, -40). Two points above each other give no
        // direction, so `from` is returned.
        const auto lead = [](glm::vec3 from, glm::vec3 towards, float metres) {
            const glm::vec3 d = from - towards;
            const float length = glm::length(glm::vec2{d.x, d.z});
            return length > 0.0F ? from + glm::vec3{d.x, 0.0F, d.z} / length * metres : from;
        };
        world.road.insert(world.road.begin(), lead(world.road[0], world.road[1], 40.0F));
        // Counted after the insertion at the front, so that n - 1 and n - 2 are still the last two
        // waypoints.
        const std::size_t n = world.road.size();
        world.road.push_back(lead(world.road[n - 1], world.road[n - 2], 30.0F));
    }

    const Footprint ground = footprint(level.ground);
    const glm::vec2 box_lo =
        ground.centre - glm::abs(glm::vec2{ground.half.x * ground.cos_yaw + ground.half.y * ground.sin_yaw,
                                           ground.half.x * ground.sin_yaw + ground.half.y * ground.cos_yaw});
    const glm::vec2 box_hi = ground.centre + (ground.centre - box_lo);
    const glm::vec2 lo = box_lo - glm::vec2{kMargin};
    const glm::vec2 hi = box_hi + glm::vec2{kMargin};
    // Samples close off the cells, hence one more than the rounded-up cell count: 1000 m need 334
    // cells and 335 samples, reaching slightly past the far edge.
    const int columns = static_cast<int>(std::ceil((hi.x - lo.x) / kCell)) + 1;
    const int rows = static_cast<int>(std::ceil((hi.y - lo.y) / kCell)) + 1;

    // Distances to the road, the course's places and the water, stamped near each.
    SampleGrid road_d(lo, columns, rows, kFar);
    for (std::size_t i = 0; i + 1 < world.road.size(); ++i) {
        const glm::vec2 a{world.road[i].x, world.road[i].z};
        const glm::vec2 b{world.road[i + 1].x, world.road[i + 1].z};
        // theme_height's blends over road distance are complete by 160 m, so for the land's shape
        // a sample beyond this reach may stay at kFar. A blend that runs further needs a wider
        // reach.
        road_d.around(glm::min(a, b), glm::max(a, b), 170.0F, [&](int x, int z) {
            float& v = road_d.at(x, z);
            v = std::min(v, segment_distance(road_d.point(x, z), a, b));
        });
    }
    const std::vector<Footprint> pads = course_pads(level);
    // The reaches of 60 m here and 20 m for water exceed the widest blends that use them, 28 m and
    // 9 m, so unstamped samples give the same heights as measured ones.
    SampleGrid pad_d(lo, columns, rows, kFar);
    for (const Footprint& f : pads) {
        pad_d.stamp(f, 60.0F);
    }
    std::vector<Footprint> water;
    water.reserve(level.water.size());
    for (const ContentBox& b : level.water) {
        water.push_back(footprint(b));
    }
    SampleGrid water_d(lo, columns, rows, kFar);
    for (const Footprint& f : water) {
        water_d.stamp(f, 20.0F);
    }

    auto field = std::make_shared<Heightfield>();
    field->origin = lo;
    field->cell = kCell;
    field->columns = columns;
    field->rows = rows;
    field->heights.assign(static_cast<std::size_t>(columns) * rows, 0.0F);
    world.bare.assign(field->heights.size(), 0);
    const float road_half = kRoadWidth * 0.5F;
    // Flat themes still get hills at the border: a relief of 0 counts as 8 and gives 12.8 m, while
    // a relief of 20 gives 32 m.
    const float rim = std::max(w.relief, 8.0F) * 1.6F;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const glm::vec2 p = road_d.point(i, j);
            const float dr = road_d.at(i, j);
            const float dp = pad_d.at(i, j);
            const float sd = water_d.at(i, j);
            // Metres past the nearer of the road bed and the course's places, zero or less on
            // them. The theme's land is therefore absent there, at half height 14 m out and
            // complete at 28 m.
            const float flat_from = std::min(dr - kRoadBedHalfWidth, dp);
            float h = theme_height(w.theme, p, dr, w.relief, seed) * smoothstep(0.0F, 28.0F, flat_from);
            // Past the ground box the land rises into a rim of hills that the fog softens.
            const float outside = std::max(ground.distance(p), 0.0F);
            h += rim * smoothstep(0.0F, 220.0F, outside) * (0.6F + 0.8F * fbm(p / 90.0F, seed + 11U, 3));
            // Water lies in a hollow below low banks.
            if (sd < 9.0F) {
                // Raises low ground to 0.45 m within 3 m of the water and lets the bank run out by
                // 9 m; ground that is already higher stays as it is.
                const float bank = 0.45F * (1.0F - smoothstep(3.0F, 9.0F, sd));
                h = std::max(h, bank);
                // Pulls the height toward the bed: untouched 2 m outside the edge, halfway at 0.25
                // m, fully down 1.5 m inside. It follows the bank so that the hollow is cut into
                // it, and comes before the road's flattening, which thus wins where the road
                // crosses water.
                h += (-kWaterBedDepth - h) * (1.0F - smoothstep(-1.5F, 2.0F, sd));
            }
            // The road and the course's places stay flat, whatever lies beside them, out to where
            // no ground cell under the road has a sample that is not.
            h *= smoothstep(road_half + 1.5F * kCell, road_half + 2.5F * kCell, dr) *
                 smoothstep(0.0F, 2.0F, dp);
            field->heights[static_cast<std::size_t>(j) * columns + i] = h;
            // The strongest of three causes counts, not their sum: the road, the course's places
            // at up to 0.6 (stored as 153) and the water's edge, where the absolute distance fades
            // the wear over 6 m both ways.
            const float worn = std::max({1.0F - smoothstep(road_half, road_half + 4.5F, dr),
                                         0.6F * (1.0F - smoothstep(-3.0F, 2.0F, dp)),
                                         1.0F - smoothstep(0.0F, 6.0F, std::abs(sd))});
            world.bare[static_cast<std::size_t>(j) * columns + i] =
                static_cast<std::uint8_t>(std::clamp(worn, 0.0F, 1.0F) * 255.0F);
        }
    }
    // Has to be set before any scenery is placed, because Placer::put reads the ground through the
    // world.
    world.ground = field;

    // Scenery: a jittered grid over the ground box and a little past it, by the theme's choices.
    Random random(seed);
    // Drawn in by one cell from the land's border, so pieces stand where there are samples around
    // them.
    const Placer placer{world, pads, water, lo + glm::vec2{kCell}, hi - glm::vec2{kCell}};
    const std::vector<SceneryChoice> choices = theme_scenery(w.theme);
    float total_weight = 0.0F;
    for (const SceneryChoice& c : choices) {
        total_weight += c.weight;
    }
    const float density = std::clamp(w.scenery_density, 0.0F, 3.0F);
    if (density > 0.0F && total_weight > 0.0F) {
        // Spacing goes with the square root, so that the number of pieces per area follows the
        // density: 1 gives 17 m and 0.25 gives 34 m, a quarter as many.
        const float step = 17.0F / std::sqrt(density);
        const glm::vec2 from = box_lo - glm::vec2{60.0F};
        const glm::vec2 to = box_hi + glm::vec2{60.0F};
        for (float z = from.y; z < to.y; z += step) {
            for (float x = from.x; x < to.x; x += step) {
                const glm::vec2 p{x + random.between(0.0F, step), z + random.between(0.0F, step)};
                // Walks the weights until the draw is used up: of grassland's total of 9, a draw
                // of 4.5 passes broadleaf (3) and pine (1) and lands on bush with 0.5 left. The
                // last choice stands in if rounding leaves a remainder.
                float pick = random.next() * total_weight;
                const SceneryChoice* choice = &choices.back();
                for (const SceneryChoice& c : choices) {
                    if (pick < c.weight) {
                        choice = &c;
                        break;
                    }
                    pick -= c.weight;
                }
                const float scale = random.between(0.75F, 1.3F);
                const float yaw = random.between(0.0F, 360.0F);
                // Scale, yaw and variation are drawn before the place can be refused, so each grid
                // cell uses seven draws either way, and moving a pad or some water does not
                // reshuffle the scatter elsewhere.
                const float variation = random.next();
                // Dense along the course, thinner far from it.
                const float far =
                    smoothstep(60.0F, 220.0F,
                               road_d.at(std::clamp(static_cast<int>((p.x - lo.x) / kCell), 0, columns - 1),
                                         std::clamp(static_cast<int>((p.y - lo.y) / kCell), 0, rows - 1)));
                // Drops 30% of the candidates near the road and 80% far out, ahead of the dearer
                // search through road, pads and water.
                if (random.next() < 0.3F + 0.5F * far) {
                    continue;
                }
                if (!placer.clear(p, choice->clearance, 2.0F * scale)) {
                    continue;
                }
                placer.put(world.scenery, choice->kind, p, yaw, scale,
                           theme_tint(w.theme, choice->kind, variation), choice->minor);
            }
        }
    }
    place_roadside(placer, world.scenery);
    place_reeds(placer, random, world.scenery);
    // An army post by the start, and one by the finish.
    if (level.waypoints.size() >= 2) {
        // Taken from the level's waypoints, as the ends of world.road are the added lead-in and
        // run-out, not the start and finish.
        const glm::vec2 a{level.waypoints[0].x, level.waypoints[0].z};
        const glm::vec2 b{level.waypoints[1].x, level.waypoints[1].z};
        // Normalizing a zero vector gives no usable direction, so waypoints in the same place fall
        // back to +z.
        const glm::vec2 dir = glm::length(b - a) > 0.0F ? glm::normalize(b - a) : glm::vec2{0.0F, 1.0F};
        // Centred 10 m behind the start. For a course along +z the camp lies toward -x, while the
        // one at the finish turns the other way and lies toward +x, 20 m before the end.
        place_camp(placer, random, a - dir * 10.0F, {-dir.y, dir.x}, world.scenery);
        const std::size_t n = level.waypoints.size();
        const glm::vec2 e{level.waypoints[n - 1].x, level.waypoints[n - 1].z};
        const glm::vec2 d{level.waypoints[n - 2].x, level.waypoints[n - 2].z};
        const glm::vec2 end_dir = glm::length(e - d) > 0.0F ? glm::normalize(e - d) : glm::vec2{0.0F, 1.0F};
        place_camp(placer, random, e - end_dir * 20.0F, {end_dir.y, -end_dir.x}, world.scenery);
    }
    return world;
}

}  // namespace convoy
