#include "platform/render/world_renderer.h"

#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace convoy {
namespace {

// The ground's cell (of `size` metres, at height `y`) that holds x, z.
struct Cell {
    glm::vec3 lo;
    glm::vec3 hi;
};
Cell cell_at(float x, float z, float y, float size) {
    const glm::vec3 lo{std::floor(x / size) * size, y, std::floor(z / size) * size};
    return {lo, lo + glm::vec3{size, 0.0F, size}};
}

struct Sun {
    std::string name;
    glm::vec3 towards;
};
void PrintTo(const Sun& sun, std::ostream* out) {
    *out << sun.name;
}

class ShadeMayFallOn : public testing::TestWithParam<Sun> {};

// Every point that something in a caster's box shades on ground below it lies in a cell the
// test keeps (no shadow is lost), and a cell across the shadow's direction, beside the
// footprint swept along it, is left out although the footprint's box reaches it.
TEST_P(ShadeMayFallOn, KeepsEveryCellAShadowFallsOnAndLeavesOutTheOnesBesideIt) {
    const glm::vec3 sun = glm::normalize(GetParam().towards);
    const glm::vec2 away = shadow_shift_per_metre(sun);
    std::mt19937 random(7U);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    for (int n = 0; n < 40; ++n) {
        const glm::vec3 lo{unit(random) * 40.0F - 20.0F, unit(random) * 6.0F - 3.0F,
                           unit(random) * 40.0F - 20.0F};
        const glm::vec3 hi = lo + glm::vec3{0.3F + unit(random) * 5.0F, 0.5F + unit(random) * 12.0F,
                                            0.3F + unit(random) * 5.0F};
        for (const float ground : {lo.y - 4.0F, lo.y, lo.y + 0.5F * (hi.y - lo.y)}) {
            for (int k = 0; k < 300; ++k) {
                const glm::vec3 p = lo + (hi - lo) * glm::vec3{unit(random), unit(random), unit(random)};
                if (p.y <= ground) {
                    continue;
                }
                // Where the sun's ray through p meets the ground.
                const glm::vec2 shade = glm::vec2{p.x, p.z} + away * (p.y - ground);
                for (const float size : {0.75F, 3.0F, 6.0F}) {
                    const Cell c = cell_at(shade.x, shade.y, ground, size);
                    // (A hundredth of a metre for the rounding of the shade's place.)
                    ASSERT_TRUE(shade_may_fall_on(lo, hi, away, 0.01F, c.lo, c.hi))
                        << GetParam().name << ": the shade of (" << p.x << ", " << p.y << ", " << p.z
                        << ") at (" << shade.x << ", " << shade.y << ") on ground at " << ground;
                }
            }
        }
    }

    // A pole: its shadow a thin stripe; a small cell beside the stripe's middle, within the
    // box of the footprint swept along it, gets none.
    const glm::vec3 pole_lo{-0.1F, 0.0F, -0.1F};
    const glm::vec3 pole_hi{0.1F, 20.0F, 0.1F};
    const glm::vec2 middle = away * 10.0F;
    const glm::vec2 side = glm::normalize(glm::vec2{-away.y, away.x});
    const glm::vec2 beside = middle + side * 1.0F;
    const glm::vec3 cell_lo{beside.x - 0.1F, 0.0F, beside.y - 0.1F};
    const glm::vec3 cell_hi{beside.x + 0.1F, 0.0F, beside.y + 0.1F};
    const bool diagonal = std::abs(away.x) > 0.3F && std::abs(away.y) > 0.3F;
    if (diagonal) {
        EXPECT_FALSE(shade_may_fall_on(pole_lo, pole_hi, away, 0.25F, cell_lo, cell_hi)) << GetParam().name;
    }
    EXPECT_TRUE(shade_may_fall_on(pole_lo, pole_hi, away, 0.25F, cell_lo - glm::vec3{0.8F, 0.0F, 0.8F},
                                  cell_hi + glm::vec3{0.8F, 0.0F, 0.8F}))
        << GetParam().name;
    // Nor does a cell on the sun's side of the pole.
    const glm::vec2 towards_sun = -glm::normalize(away) * 3.0F;
    EXPECT_FALSE(shade_may_fall_on(pole_lo, pole_hi, away, 0.25F,
                                   glm::vec3{towards_sun.x - 0.5F, 0.0F, towards_sun.y - 0.5F},
                                   glm::vec3{towards_sun.x + 0.5F, 0.0F, towards_sun.y + 0.5F}))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Suns, ShadeMayFallOn,
                         testing::Values(Sun{"the_game_s_sun", {-0.45F, 0.75F, -0.42F}},
                                         Sun{"low_from_east", {0.9F, 0.2F, 0.1F}},
                                         Sun{"low_diagonal", {0.6F, 0.25F, 0.6F}},
                                         Sun{"high", {0.1F, 0.98F, -0.15F}},
                                         Sun{"along_z", {0.0F, 0.5F, -0.85F}}),
                         [](const testing::TestParamInfo<Sun>& info) { return info.param.name; });

}  // namespace
}  // namespace convoy
