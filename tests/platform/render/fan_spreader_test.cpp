#include "platform/render/fan_spreader.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace convoy {
namespace {

// Laid out as Dear ImGui's vertex is, for the fields the spreader reads.
struct Vertex {
    struct {
        float x, y;
    } pos;
    struct {
        float x, y;
    } uv;
    std::uint32_t col;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
};

double signed_area(const Mesh& m, std::size_t t) {
    const auto& a = m.vertices[m.indices[t * 3]].pos;
    const auto& b = m.vertices[m.indices[t * 3 + 1]].pos;
    const auto& c = m.vertices[m.indices[t * 3 + 2]].pos;
    return 0.5 * ((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                  (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x));
}

// The length of the triangles' edges that are not the polygon's rim (neighbouring indices).
double inner_edges(const Mesh& m, std::size_t rim) {
    double sum = 0.0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const unsigned a = m.indices[i + k];
            const unsigned b = m.indices[i + (k + 1) % 3];
            if ((a + 1) % rim != b && (b + 1) % rim != a) {
                const auto& p = m.vertices[a].pos;
                const auto& q = m.vertices[b].pos;
                sum += std::hypot(p.x - q.x, p.y - q.y) * 0.5;  // each inner edge is met twice
            }
        }
    }
    return sum;
}

// A polygon of `points` points on a circle (a star when `star`), filled as a fan around its
// first point, then a rim triangle of another colour that starts at the fan's centre too (as
// Dear ImGui's smoothed fringe does).
Mesh fan(int points, bool star, std::uint32_t rim_colour) {
    Mesh m;
    for (int i = 0; i < points; ++i) {
        const double a = 6.283185307179586 * i / points * (star ? 2.0 : 1.0);
        m.vertices.push_back(
            {{static_cast<float>(100.0 + 80.0 * std::cos(a)), static_cast<float>(90.0 + 80.0 * std::sin(a))},
             {0.5F, 0.5F},
             0xff336699U});
    }
    for (int i = 2; i < points; ++i) {
        m.indices.insert(m.indices.end(),
                         {0, static_cast<std::uint16_t>(i - 1), static_cast<std::uint16_t>(i)});
    }
    m.vertices.push_back({{300.0F, 300.0F}, {0.5F, 0.5F}, rim_colour});
    m.indices.insert(m.indices.end(),
                     {0, static_cast<std::uint16_t>(points - 1), static_cast<std::uint16_t>(points)});
    return m;
}

TEST(SpreadFans, ACircleIsCutIntoShortEdgedTrianglesCoveringItOnce) {
    constexpr int kPoints = 48;
    Mesh m = fan(kPoints, false, 0x00336699U);
    const Mesh before = m;
    std::vector<std::uint16_t> scratch;
    spread_fans(std::span<std::uint16_t>(m.indices), m.vertices.data(), scratch);

    ASSERT_EQ(m.indices.size(), before.indices.size());
    const std::size_t fan_triangles = kPoints - 2;
    double area = 0.0;
    double area_before = 0.0;
    for (std::size_t t = 0; t < fan_triangles; ++t) {
        EXPECT_GT(signed_area(m, t), 0.0) << t;  // one way round, none degenerate
        area += signed_area(m, t);
        area_before += signed_area(before, t);
    }
    EXPECT_NEAR(area, area_before, 1e-6 * area_before);
    // The rim triangle of another colour is not part of the fan and stays where it was.
    for (std::size_t i = fan_triangles * 3; i < m.indices.size(); ++i) {
        EXPECT_EQ(m.indices[i], before.indices[i]);
    }
    Mesh fan_only = m;
    Mesh fan_only_before = before;
    fan_only.indices.resize(fan_triangles * 3);
    fan_only_before.indices.resize(fan_triangles * 3);
    EXPECT_LT(inner_edges(fan_only, kPoints), 0.5 * inner_edges(fan_only_before, kPoints));
}

TEST(SpreadFans, LeavesWhatIsNotAConvexFanOfOneLookAlone) {
    struct Case {
        std::string name;
        Mesh mesh;
    };
    Mesh shaded = fan(24, false, 0x00336699U);
    for (std::size_t i = 0; i < shaded.vertices.size(); ++i) {
        shaded.vertices[i].col = 0xff000000U | static_cast<std::uint32_t>(i * 9);  // a gradient
    }
    Mesh textured = fan(24, false, 0x00336699U);
    for (std::size_t i = 0; i < textured.vertices.size(); ++i) {
        textured.vertices[i].uv.x = 0.01F * static_cast<float>(i);
    }
    Mesh quads;  // text: two triangles a glyph
    for (std::uint16_t g = 0; g < 6; ++g) {
        for (int k = 0; k < 4; ++k) {
            quads.vertices.push_back({{static_cast<float>(g * 10 + (k == 1 || k == 2 ? 8 : 0)),
                                       static_cast<float>(k >= 2 ? 12 : 0)},
                                      {0.1F * k, 0.2F},
                                      0xffffffffU});
        }
        const auto b = static_cast<std::uint16_t>(g * 4);
        quads.indices.insert(quads.indices.end(),
                             {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                              static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
    }
    const std::vector<Case> cases{
        {"a star (all turns one way, but going round twice)", fan(25, true, 0x00336699U)},
        {"a shaded fill", shaded},
        {"a textured fill", textured},
        {"glyph quads", quads}};
    for (const Case& c : cases) {
        Mesh m = c.mesh;
        std::vector<std::uint16_t> scratch;
        spread_fans(std::span<std::uint16_t>(m.indices), m.vertices.data(), scratch);
        EXPECT_EQ(m.indices, c.mesh.indices) << c.name;
    }
}

}  // namespace
}  // namespace convoy
