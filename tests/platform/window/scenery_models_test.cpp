#include "platform/window/scenery_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace convoy {
namespace {

using Key = std::tuple<long, long, long>;

// A corner's place to a tenth of a millimetre (a column's last side meets its first at an
// angle of 2 pi, not 0).
Key key(glm::vec3 p) {
    return {std::lround(p.x * 1e4F), std::lround(p.y * 1e4F), std::lround(p.z * 1e4F)};
}

// The triangles of `m` grouped into the closed pieces they make (joined where they share an
// edge), or empty when some edge is not met by exactly one edge running the other way: a
// hole, or a triangle turned the other way round than its neighbours.
std::vector<std::vector<std::size_t>> closed_pieces(const std::vector<ColourVertex>& m) {
    const std::size_t triangles = m.size() / 3;
    std::map<std::pair<Key, Key>, std::vector<std::size_t>> edges;
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t e = 0; e < 3; ++e) {
            edges[{key(m[3 * t + e].position), key(m[3 * t + (e + 1) % 3].position)}].push_back(t);
        }
    }
    std::vector<std::size_t> root(triangles);
    std::iota(root.begin(), root.end(), std::size_t{0});
    auto find = [&root](std::size_t t) {
        while (root[t] != t) {
            t = root[t] = root[root[t]];
        }
        return t;
    };
    for (const auto& [edge, users] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (users.size() != 1 || back == edges.end() || back->second.size() != 1) {
            return {};
        }
        root[find(users[0])] = find(back->second[0]);
    }
    std::map<std::size_t, std::vector<std::size_t>> pieces;
    for (std::size_t t = 0; t < triangles; ++t) {
        pieces[find(t)].push_back(t);
    }
    std::vector<std::vector<std::size_t>> out;
    for (auto& [r, piece] : pieces) {
        out.push_back(std::move(piece));
    }
    return out;
}

float segment_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12F), 0.0F, 1.0F);
    return glm::length(p - (a + t * ab));
}

float triangle_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length > 1e-12F) {
        n /= length;
        const float d = glm::dot(p - a, n);
        const glm::vec3 q = p - d * n;
        if (glm::dot(glm::cross(b - a, q - a), n) >= 0.0F && glm::dot(glm::cross(c - b, q - b), n) >= 0.0F &&
            glm::dot(glm::cross(a - c, q - c), n) >= 0.0F) {
            return std::abs(d);
        }
    }
    return std::min({segment_distance(p, a, b), segment_distance(p, b, c), segment_distance(p, c, a)});
}

// The farthest that a point on the surface of `from` (sampled on a grid across each
// triangle) lies from the surface of `to`.
float farthest_off(const std::vector<ColourVertex>& from, const std::vector<ColourVertex>& to) {
    constexpr int kSteps = 6;
    float farthest = 0.0F;
    for (std::size_t t = 0; t + 2 < from.size(); t += 3) {
        for (int u = 0; u <= kSteps; ++u) {
            for (int v = 0; u + v <= kSteps; ++v) {
                const float fu = static_cast<float>(u) / kSteps;
                const float fv = static_cast<float>(v) / kSteps;
                const glm::vec3 p = from[t].position * (1.0F - fu - fv) + from[t + 1].position * fu +
                                    from[t + 2].position * fv;
                float nearest = 1e9F;
                for (std::size_t s = 0; s + 2 < to.size(); s += 3) {
                    nearest = std::min(nearest, triangle_distance(p, to[s].position, to[s + 1].position,
                                                                  to[s + 2].position));
                }
                farthest = std::max(farthest, nearest);
            }
        }
    }
    return farthest;
}

// Every level of detail of the kinds that have coarser ones is made of closed pieces seen
// from outside (back faces are culled when they are drawn), has fewer triangles than the
// level before, and lies off the finest by no more than scenery_model_error() says (the
// renderer picks a level by it). The other kinds are the same at every level.
TEST(SceneryModels, CoarserLevelsAreClosedFewerAndWithinTheirStatedError) {
    for (const SceneryKind kind : kSceneryKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::vector<ColourVertex> finest = scenery_model(kind, 0);
        EXPECT_EQ(scenery_model_error(kind, 0), 0.0F);
        std::size_t triangles = finest.size();
        for (std::size_t detail = 1; detail < kSceneryDetails; ++detail) {
            SCOPED_TRACE(detail);
            const std::vector<ColourVertex> m = scenery_model(kind, detail);
            const float error = scenery_model_error(kind, detail);
            if (error == 0.0F) {
                EXPECT_EQ(m.size(), finest.size());
                continue;
            }
            EXPECT_LT(m.size(), triangles);
            triangles = m.size();
            const auto pieces = closed_pieces(m);
            ASSERT_FALSE(pieces.empty()) << "not closed, or turned both ways";
            for (const auto& piece : pieces) {
                float volume = 0.0F;
                for (const std::size_t t : piece) {
                    volume +=
                        glm::dot(m[3 * t].position, glm::cross(m[3 * t + 1].position, m[3 * t + 2].position));
                }
                EXPECT_GT(volume, 0.0F) << "a piece turned inside out";
            }
            EXPECT_LE(std::max(farthest_off(m, finest), farthest_off(finest, m)), error);
            EXPECT_GE(error, scenery_model_error(kind, detail - 1));
        }
    }
}

}  // namespace
}  // namespace convoy
