#include "platform/world/scenery_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "platform/world/heightfield.h"

namespace convoy {
namespace {

// A plane sloping `gx` metres per metre along x and `gz` along z, sampled every metre.
Heightfield slope(float gx, float gz) {
    Heightfield h;
    h.origin = {-40.0F, -40.0F};
    h.cell = 1.0F;
    h.columns = 81;
    h.rows = 81;
    for (int j = 0; j < h.rows; ++j) {
        for (int i = 0; i < h.columns; ++i) {
            h.heights.push_back(gx * (h.origin.x + static_cast<float>(i)) +
                                gz * (h.origin.y + static_cast<float>(j)));
        }
    }
    return h;
}

// The lowest and highest ground under a footprint, sampled densely over the footprint as
// the model stands on it (turned as the front end draws it).
glm::vec2 ground_range_under(const Heightfield& ground, SceneryKind kind, glm::vec2 at, float yaw_degrees,
                             float scale) {
    const SceneryFootprint f = scenery_footprint(kind);
    const float c = std::cos(glm::radians(yaw_degrees));
    const float s = std::sin(glm::radians(yaw_degrees));
    glm::vec2 range{1e30F, -1e30F};
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            const float x = scale * (f.lo.x + (f.hi.x - f.lo.x) * static_cast<float>(i) / kSteps);
            const float z = scale * (f.lo.y + (f.hi.y - f.lo.y) * static_cast<float>(j) / kSteps);
            const float h = ground.height_at(at.x + x * c + z * s, at.y - x * s + z * c);
            range = {std::min(range.x, h), std::max(range.y, h)};
        }
    }
    return range;
}

struct SlopeCase {
    const char* name;
    float gx;
    float gz;
    SceneryKind kind;
    float yaw_degrees;
    float scale;
};

class SceneryOnASlope : public ::testing::TestWithParam<SlopeCase> {};

// Nothing floats: no point under the piece's footprint lies below where it stands, and it
// sinks no deeper than its lowest point (the ground there is where it stands).
TEST_P(SceneryOnASlope, StandsOnTheLowestGroundUnderItsFootprint) {
    const SlopeCase& c = GetParam();
    const Heightfield ground = slope(c.gx, c.gz);
    const glm::vec2 at{3.3F, -2.6F};
    const float y = scenery_standing_height(ground, c.kind, at, c.yaw_degrees, c.scale);
    const glm::vec2 under = ground_range_under(ground, c.kind, at, c.yaw_degrees, c.scale);
    EXPECT_NEAR(y, under.x, 1e-3F) << "ground under it from " << under.x << " to " << under.y;
    if (c.gx != 0.0F || c.gz != 0.0F) {
        EXPECT_LT(y, ground.height_at(at.x, at.y) - 0.05F) << "it stands at its middle's height";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, SceneryOnASlope,
    ::testing::Values(SlopeCase{"FlatWreck", 0.0F, 0.0F, SceneryKind::kWreck, 30.0F, 1.0F},
                      SlopeCase{"WreckAlongAFallingSlope", 0.0F, -0.3F, SceneryKind::kWreck, 0.0F, 1.0F},
                      SlopeCase{"WreckAcrossASlope", 0.3F, 0.0F, SceneryKind::kWreck, 0.0F, 1.0F},
                      SlopeCase{"WreckTurnedOnADiagonalSlope", 0.2F, 0.25F, SceneryKind::kWreck, 57.0F, 1.0F},
                      SlopeCase{"WreckTurnedTheOtherWay", 0.2F, 0.25F, SceneryKind::kWreck, -57.0F, 1.0F},
                      SlopeCase{"BarracksOnASteepSlope", -0.5F, 0.1F, SceneryKind::kBarracks, 120.0F, 1.0F},
                      SlopeCase{"ScaledTentOnAGentleSlope", 0.05F, 0.05F, SceneryKind::kTent, 200.0F, 1.4F},
                      SlopeCase{"SandbagsOffCentre", 0.0F, 0.4F, SceneryKind::kSandbags, 90.0F, 1.0F},
                      SlopeCase{"PineOnASteepSlope", 0.6F, -0.2F, SceneryKind::kPine, 10.0F, 1.2F}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace convoy
